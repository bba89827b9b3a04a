#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/korvo.h"
#include "tests/case_names.h"
#include "tests/script/script_errors.h"
#include "tests/script/statement_fixture.h"

namespace korvo {
namespace {

using testing_support::ErrorOf;
using testing_support::Outcome;

struct PrepareCase {
  std::vector<std::string> lines;
  std::string program;
};

class PrepareTable : public testing::TestWithParam<PrepareCase> {};

TEST_P(PrepareTable, RebuildsLinesFromTheirTokens) {
  EXPECT_EQ(TKorvo::PrepareSource(GetParam().lines), GetParam().program);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareTable,
    testing::Values(PrepareCase{{}, ""}, PrepareCase{{"", "   ", "// only a note", "\t// indented"}, ""},
                    PrepareCase{{"x:=1;// set x", "  BEGIN", "y  :=  'a  b'"}, "x := 1 ;\r\nBEGIN\r\ny := 'a  b'\r\n"},
                    // Each line is scanned alone: an open literal is one token up to the end of its
                    // line, and its trailing blanks go.
                    PrepareCase{{"s := 'abc  ", "x';"}, "s := 'abc\r\nx ';\r\n"},
                    PrepareCase{{"a{b}(*c*)"}, "a { b } ( * c * )\r\n"},
                    PrepareCase{{std::string("x := 1\0 y", 9)}, "x := 1\r\n"}),
    tavrel::test_names::ByRowAnd<&PrepareCase::lines>());

class ExecuteTable : public testing::TestWithParam<testing_support::StatementCase> {};

// Each case is a whole Source, lines separated by "\n"; a host STRING variable `result` and a
// host INTEGER `h` exist.
TEST_P(ExecuteTable, Runs) {
  TKorvo k;
  k.AddStrVar("result", "", false);
  k.AddIntVar("h", false, 0);
  std::vector<std::string> lines;
  std::string::size_type from = 0;
  const std::string& script = GetParam().script;
  for (auto at = script.find('\n');; at = script.find('\n', from)) {
    lines.push_back(script.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  k.Source() = lines;
  EXPECT_EQ(Outcome(k, GetParam().expect, [&] { k.Execute(); }), GetParam().expect) << script;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ExecuteTable,
    testing::Values(
        testing_support::StatementCase{"", "h=0"}, testing_support::StatementCase{"// nothing\n\n", "h=0"},
        testing_support::StatementCase{"h := 4;", "h=4"},
        testing_support::StatementCase{"BEGIN\n  h := 1; // one\n  result := 'x'\nEND.", "h=1 result='x'"},
        testing_support::StatementCase{"var i, j: integer; r: Real; s: String;\nbegin\n  i := 2; j := i * 3; "
                                       "r := j / 4; s := IntToStr(j)\nend.",
                                       "i=2 j=6 r=1.5 s='6'"},
        // Anything after the last END is ignored; a missing final END only matters with VAR.
        testing_support::StatementCase{"VAR a: Integer;\nBEGIN a := 1 END. trailing words", "a=1"},
        testing_support::StatementCase{"VAR a: Integer;\nBEGIN a := 1", "error: endがありません[Block]"},
        testing_support::StatementCase{"BEGIN h := 1", "h=1"},
        testing_support::StatementCase{"VAR x: Integer;\nBEGIN x := 1 ; IF x = 1 THEN BEGIN h := 2 END END", "h=2"},
        testing_support::StatementCase{"VAR h: Integer; BEGIN END", "error: 変数/定数名の重複定義[h]"},
        testing_support::StatementCase{"VAR TRUE: Integer; BEGIN END", "error: 変数/定数名の重複定義[TRUE]"},
        testing_support::StatementCase{"VAR nil: String; BEGIN END", "error: 変数/定数名の重複定義[nil]"},
        testing_support::StatementCase{"VAR a, A: Integer; BEGIN END", "error: 変数/定数名の重複定義[A]"},
        testing_support::StatementCase{"VAR a: Integer; A: Real; BEGIN END", "error: 変数/定数名の重複定義[A]"},
        testing_support::StatementCase{"VAR x: Word; BEGIN END", "error: 文法エラーです[Word]"},
        testing_support::StatementCase{"VAR x: Integer\nbegin END", "error: 文法エラーです[begin] | x=0"},
        testing_support::StatementCase{"VAR x Integer; BEGIN END", "error: 文法エラーです[Integer]"},
        testing_support::StatementCase{"VAR 1: Integer; BEGIN END", "error: 文法エラーです[1]"},
        testing_support::StatementCase{"VAR BEGIN END", "error: 文法エラーです[END]"},
        // The program text is scanned as a whole: an open literal runs on through the line break
        // to the next quote, or to the end of the program text, exactly as that text reads.
        testing_support::StatementCase{"result := 'abc\nx';", "result='abc\r\nx '"},
        // An open literal runs to the end of the text it is read from: the statement, one blank after
        // each of its tokens.
        testing_support::StatementCase{"result := 'abc\nh := 1", "h=0 result=''abc\r\nh := 1\r\n '"},
        // Assignments made before an error stay made.
        testing_support::StatementCase{"result := 'before';\nh := 1 div 0;\nresult := 'after'",
                                       "error: ゼロによる除算 | result='before'"},
        testing_support::StatementCase{"BEGIN\n  h := 1;\n  EXIT;\n  h := 2\nEND", "h=1"}),
    testing_support::ByScript());

TEST(Execute, SameSourceTwiceStartsVariablesAfresh) {
  TKorvo k;
  k.AddStrVar("result", "", false);
  k.DeclarePrototype() = {"  procedure Print(S:String);Index 1;  ", "", "function Tick:Integer;"};
  k.Source() = {"VAR n: Integer; s: String; r: Real;", "BEGIN", "  n := n + 1; s := s + 'x'; r := r + 0.5;",
                "  result := result + IntToStr(n) + s", "END."};
  k.Execute();
  EXPECT_EQ(k.GetStrVar("result"), "1x");
  k.Execute();
  EXPECT_EQ(k.GetStrVar("result"), "1x1x");
  EXPECT_EQ(k.VarList().Lookup("r")->RealValue, 0.5);
  // Host prototypes are declared afresh: no duplicates, and removed lines are gone.
  EXPECT_EQ(k.ProcList().Count(), 3u);
  EXPECT_EQ(k.FuncList().Count(), 25u);
  k.DeclarePrototype().pop_back();
  k.Execute();
  EXPECT_EQ(k.FuncList().Count(), 24u);
  EXPECT_EQ(k.FuncList().Lookup("Tick"), nullptr);
}

TEST(Execute, ScriptVariablesAreInvisibleToTheHostAndGoAtTheNextRun) {
  TKorvo k;
  k.Source() = {"VAR v: String; BEGIN v := 'x' END"};
  k.Execute();
  EXPECT_EQ(k.GetStrVar("v"), "");
  EXPECT_FALSE(k.SetStrVar("v", "y"));
  ASSERT_NE(k.VarList().Lookup("v"), nullptr);
  k.Source() = {"BEGIN END"};
  k.Execute();
  EXPECT_EQ(k.VarList().Lookup("v"), nullptr);
  EXPECT_EQ(k.VarList().Count(), 3u);
}

TEST(Execute, FailingPrototypeLineEndsTheRunBeforeTheScript) {
  TKorvo k;
  k.AddIntVar("h", false, 0);
  k.DeclarePrototype() = {"procedure A;", "procedure B(X:Word);", "procedure C;"};
  k.Source() = {"h := 1"};
  EXPECT_EQ(ErrorOf([&] { k.Execute(); }), "script: 文法エラーです[WORD]");
  EXPECT_EQ(k.VarList().Lookup("h")->IntValue, 0);
  EXPECT_NE(k.ProcList().Lookup("A"), nullptr);
  EXPECT_EQ(k.ProcList().Lookup("C"), nullptr);
}

TEST(Execute, RunFlagsAreClearedAtTheStart) {
  TKorvo k;
  k.AddIntVar("h", false, 0);
  k.Source() = {"h := h + 1; IF h = 1 THEN EXIT; h := h + 10;"};
  k.Execute();
  EXPECT_EQ(k.VarList().Lookup("h")->IntValue, 1);
  k.Execute();
  EXPECT_EQ(k.VarList().Lookup("h")->IntValue, 12);
}

// A host event that throws: the exception leaves Execute unchanged, and the component is ready for
// the next run with its tables intact.
TEST(Execute, ThrowingHostEventLeavesTheComponentUsable) {
  TKorvo k;
  k.AddIntVar("h", false, 0);
  k.DeclarePrototype() = {"procedure Fail;"};
  k.ProcParam = [](const std::string&, std::int32_t, const TParamList&, std::int32_t&) {
    throw std::runtime_error("host failed");
  };
  k.Source() = {"VAR v: Integer;", "BEGIN", "  FOR v := 1 TO 3 DO BEGIN h := v; IF v = 2 THEN Fail END", "END"};
  EXPECT_THROW(
      {
        try {
          k.Execute();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "host failed");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(k.VarList().Lookup("h")->IntValue, 2);
  k.ProcParam = [](const std::string&, std::int32_t, const TParamList&, std::int32_t& err) { err = 0; };
  k.Execute();
  EXPECT_EQ(k.VarList().Lookup("h")->IntValue, 3);
  EXPECT_EQ(k.ProcList().Count(), 3u);
  // The nesting count went back to zero: deep but legal nesting still runs.
  std::string deep;
  for (int i = 0; i < 150; ++i) deep += "BEGIN ";
  deep += "h := 9 ";
  for (int i = 0; i < 150; ++i) deep += "END ";
  k.Source() = {deep};
  k.Execute();
  EXPECT_EQ(k.VarList().Lookup("h")->IntValue, 9);
}

// Execute called again from inside a host event is refused with a script error; the running
// script keeps its variables and prototypes and goes on.
TEST(Execute, NestedExecuteFromAnEventIsRefused) {
  TKorvo k;
  k.AddIntVar("h", false, 0);
  k.AddIntVarEx("Obj", false, 0, true, 1);
  k.DeclarePrototype() = {"procedure Again(S:String);", "function Twice(X:Integer):Integer;"};
  std::vector<std::string> nested;
  auto again = [&] { nested.push_back(ErrorOf([&] { k.Execute(); })); };
  k.ProcParam = [&](const std::string&, std::int32_t, const TParamList& args, std::int32_t& err) {
    again();
    EXPECT_EQ(args[0].Record.StrValue, "arg");
    err = 0;
  };
  k.IntFuncParam = [&](const std::string&, std::int32_t, const TParamList& args, std::int32_t& err,
                       std::int64_t& result) {
    again();
    result = args[0].Record.IntValue * 2;
    err = 0;
  };
  k.IntObjParam = [&](const std::string&, std::int32_t, std::uint8_t, std::int32_t& err, std::int64_t&) {
    again();
    err = 0;
  };
  k.Source() = {"VAR v: Integer;", "BEGIN", "  v := Twice(4); Again('arg'); Obj := v; h := v + Obj", "END"};
  k.Execute();
  EXPECT_EQ(k.VarList().Lookup("h")->IntValue, 16);
  const std::string refused = "script: " + std::string(tavrel::messages::MessageText(MessageId::Reentrant));
  EXPECT_EQ(nested, std::vector<std::string>(4, refused));
  // A host that lets the refusal escape ends the outer run with it.
  k.ProcParam = [&](const std::string&, std::int32_t, const TParamList&, std::int32_t&) { k.Execute(); };
  EXPECT_EQ(ErrorOf([&] { k.Execute(); }), refused);
  // Outside a run, Execute works again.
  k.ProcParam = nullptr;
  k.Source() = {"h := 3"};
  k.Execute();
  EXPECT_EQ(k.VarList().Lookup("h")->IntValue, 3);
}

}  // namespace
}  // namespace korvo
