#pragma once
// What one Execute keeps of the program text it has read, so that a loop does not read its body again
// on every turn: the statement lists split, each statement's parsed form, and integer expressions that
// read no routine and no host object compiled to a few operations. Everything is built the first time
// its text runs, from the same scanners the text path uses, and only where that reading raised nothing;
// a text whose reading fails, or that calls a routine, runs from its text every time, so a kept form
// never changes what a script prints, returns or raises, nor the order of its effects.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/statement_scanner.h"
#include "script/tables.h"

namespace korvo {

// An integer expression of literals, INTEGER variables that are no host objects, and the operators of
// the integer family, as postfix operations over the variables' own records.
class TIntProgram {
 public:
  enum TOp : std::uint8_t {
    OpConst,
    OpVar,
    OpAdd,
    OpSub,
    OpOr,
    OpXor,
    OpMul,
    OpDiv,
    OpMod,
    OpAnd,
    OpShl,
    OpShr,
    OpNot,
    OpNeg,
    OpEqual,
    OpNotEqual,
    OpLess,
    OpLessEqual,
    OpGreater,
    OpGreaterEqual,
  };
  struct TStep {
    TOp Op;
    std::int64_t Value;
    const std::int64_t* Var;
  };
  static constexpr std::size_t kMaxStack = 32;

  std::vector<TStep> Steps;
  // The nesting levels the text evaluation takes below its own (parentheses, signs).
  int Depth = 0;
  // The value, or false where the text evaluation raises an error (a zero divisor): the text path then
  // runs and raises it, at its place.
  bool Run(std::int64_t& Result) const;
};

// One item of a CASE label list: Lo and Hi are the texts on both sides of its "..", or the item twice.
struct TCaseItem {
  TText Lo;
  TText Hi;
  bool Single = true;
};

// The items of a label list, as AnyCaseLabelText walks them.
std::vector<TCaseItem> CaseLabelItems(const TText& Labels);

struct TCaseArm {
  std::vector<TCaseItem> Items;
  TText Branch;
};

enum class TFormKind : std::uint8_t { Assign, Compound, If, For, While, Repeat, Case, Break, Continue, Exit };

// A statement read once. Texts by kind: Assign: A the expression. Compound: A the body. If: A the
// condition, B the THEN branch, C the ELSE branch. For: A the initial assignment, B the end value, Body.
// While: A the condition, Body. Repeat: Body, A the condition. Case: A the selector, Arms, C the ELSE.
struct TStatementForm {
  TFormKind Kind = TFormKind::Compound;
  // Where the statement starts: the place of an error that names no token of its own.
  const char* Start = nullptr;
  // The assigned variable, the FOR counter.
  TVarRecord* Var = nullptr;
  TText A;
  TText B;
  TText C;
  bool HasElse = false;
  bool Down = false;
  std::vector<TText> Body;
  std::vector<TCaseArm> Arms;
};

// The forms of one run, by the text they were read from (a view into the program text).
class TKeptForms {
 public:
  struct TKey {
    const char* Data;
    std::size_t Size;
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    std::size_t operator()(const TKey& k) const noexcept {
      return std::hash<const char*>()(k.Data) ^ (k.Size * 0x9E3779B97F4A7C15ull);
    }
  };

  // The statement lists: pure text work, kept for the whole run.
  std::unordered_map<TKey, std::vector<TText>, THash> Splits;
  // Statement forms and compiled expressions hold what the tables held when they were read; a change
  // of the tables retires them (a retired form may still be running, so it is kept until the run ends).
  std::unordered_map<TKey, std::unique_ptr<TStatementForm>, THash> Statements;
  std::unordered_map<TKey, std::unique_ptr<TIntProgram>, THash> Integers;
  std::vector<std::unique_ptr<TStatementForm>> Retired;
  std::uint64_t Generation = 0;
};

}  // namespace korvo
