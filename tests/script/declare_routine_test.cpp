/*
 * Checks two things: the routine tables a new engine starts with, and how DeclareRoutine turns one
 * host declaration line into a prototype or a script error. Describe renders one prototype as a
 * compact string, and DescribeAll renders a whole table. The parameterised Declarations test
 * declares one line on a fresh TKorvo, finds the one non-built-in entry in either table and
 * compares its rendering. When the line is refused, it checks that neither table grew. A last test
 * checks that declared parameters start with zeroed values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/korvo.h"
#include "tests/case_names.h"
#include "tests/script/script_errors.h"

namespace korvo {
namespace {

using testing_support::ErrorOf;

// "NAME(P1:t,P2:t):r@index" for one routine; r is absent for procedures.
std::string Describe(const TRoutineList& list, std::size_t at, bool function) {
  // Reads the prototype and its table name by the same index, so name and signature stay paired.
  // For "procedure Print(S:String);Index 1;" the result is "PRINT(S:2)@1 host".
  const TPrototype& p = list.Item(at);
  std::string out = list.Name(at) + "(";
  for (std::size_t i = 0; i < p.Params.size(); ++i) {
    if (i) out += ",";
    // Each parameter's type comes from its Record.ParamType as a number, not a type name.
    out += p.Params[i].Name + ":" + std::to_string(p.Params[i].Record.ParamType);
  }
  out += ")";
  // Only functions print a result type; for procedures the field is ignored even if it is set.
  if (function) out += ":" + std::to_string(p.ResultType);
  // The " host" suffix marks entries whose BuiltIn flag is false. Index is printed signed, which
  // is why the $FFFFFFFF case expects "@-1".
  out += "@" + std::to_string(p.Index) + (p.BuiltIn ? "" : " host");
  return out;
}

std::vector<std::string> DescribeAll(const TRoutineList& list, bool function) {
  std::vector<std::string> out;
  // Keeps the table's own order, which the Catalogue test relies on to compare whole lists.
  for (std::size_t i = 0; i < list.Count(); ++i) out.push_back(Describe(list, i, function));
  return out;
}

// Types: 0 INTEGER, 1 REAL, 2 STRING. Lists are in table order (sorted without regard to case).
TEST(Catalogue, HoldsTheBuiltInRoutines) {
  TKorvo k;
  EXPECT_EQ(DescribeAll(k.ProcList(), false),
            (std::vector<std::string>{"PROCESSMESSAGES()@1", "SLEEP(MILLISECONDS:0)@2"}));
  EXPECT_EQ(DescribeAll(k.FuncList(), true),
            (std::vector<std::string>{"COMPARESTR(S1:2,S2:2):0@8193",
                                      "COPY(S:2,START:0,LENGTH:0):2@4097",
                                      "DELETE(S:2,INDEX:0,COUNT:0):2@4098",
                                      "EXEC(PATH:2,CMDLINE:2,WAIT:0):0@8194",
                                      "FLOATTOSTR(VALUE:1):2@4107",
                                      "FRAC(X:1):1@12289",
                                      "INPUTBOX(ACAPTION:2,APROMPT:2,ADEFAULT:2):2@4099",
                                      "INSERT(SOURCE:2,S:2,INDEX:0):2@4100",
                                      "INT(X:1):1@12290",
                                      "INTTOSTR(VALUE:0):2@4101",
                                      "ISDEFINE(S:2):0@8200",
                                      "LENGTH(S:2):0@8195",
                                      "LOWERCASE(S:2):2@4102",
                                      "MESSAGEBOX(TEXT:2,CAPTION:2,FLAGS:0):0@8196",
                                      "POS(SUBSTR:2,S:2):0@8197",
                                      "ROUND(X:1):0@8202",
                                      "SHELL(PATH:2,CMDLINE:2):0@8198",
                                      "STRTOFLOAT(S:2):1@12291",
                                      "STRTOINT(S:2):0@8199",
                                      "TRIM(S:2):2@4103",
                                      "TRIMLEFT(S:2):2@4104",
                                      "TRIMRIGHT(S:2):2@4105",
                                      "TRUNC(X:1):0@8201",
                                      "UPPERCASE(S:2):2@4106"}));
}

// One declaration line and what it should produce.
struct DeclCase {
  std::string line;
  std::string outcome;  // the declared routine, or "error: <message>"
};

class Declarations : public testing::TestWithParam<DeclCase> {};

TEST_P(Declarations, Outcome) {
  TKorvo k;
  // Counts are taken before declaring so the error branch can prove a refused line added nothing.
  const std::size_t procs = k.ProcList().Count();
  const std::size_t funcs = k.FuncList().Count();
  std::string outcome;
  try {
    k.DeclareRoutine(GetParam().line, false);
    // A fresh engine holds only built-ins, so the one non-BuiltIn entry found in either table is
    // the routine just declared.
    for (std::size_t i = 0; i < k.ProcList().Count(); ++i) {
      if (!k.ProcList().Item(i).BuiltIn) outcome = Describe(k.ProcList(), i, false);
    }
    // Both tables are scanned because the declaration's keyword decides the table: "procedure
    // P(A:Integer):Integer;" still lands in ProcList with no result.
    for (std::size_t i = 0; i < k.FuncList().Count(); ++i) {
      if (!k.FuncList().Item(i).BuiltIn) outcome = Describe(k.FuncList(), i, true);
    }
  } catch (const EScriptError& e) {
    outcome = std::string("error: ") + e.what();
    // A failed declaration must leave no partial entry in either table.
    EXPECT_EQ(k.ProcList().Count(), procs);
    EXPECT_EQ(k.FuncList().Count(), funcs);
  }
  // Streams the input line so a failing row shows which declaration misbehaved.
  EXPECT_EQ(outcome, GetParam().outcome) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Declarations,
    testing::Values(
        DeclCase{"procedure Print(S:String);Index 1;", "PRINT(S:2)@1 host"},
        DeclCase{"procedure Beep;", "BEEP()@0 host"}, DeclCase{"function Now:Integer;Index $10;", "NOW():0@16 host"},
        DeclCase{"  FuNcTiOn  f (a, b: real; c: STRING) : string ; index 77 ;  ", "F(A:1,B:1,C:2):2@77 host"},
        DeclCase{"procedure \tP;", "P()@0 host"}, DeclCase{"procedure P(A:Integer):Integer;", "P(A:0)@0 host"},
        DeclCase{"procedure P;Index -5;", "P()@0 host"}, DeclCase{"procedure P;Index x;", "P()@0 host"},
        DeclCase{"procedure P;Index 5 6;", "P()@5 host"}, DeclCase{"procedure P;Foo 5;", "P()@0 host"},
        DeclCase{"procedure P;Index $FFFFFFFF;", "P()@-1 host"},
        DeclCase{"procedure P;Index 2147483648;", "P()@0 host"}, DeclCase{"function F;", "error: 定義エラーです"},
        DeclCase{"function F:Word;", "error: 定義エラーです"},
        DeclCase{"function F(A:Integer);", "error: 定義エラーです"}, DeclCase{"procedure P", "error: 定義エラーです"},
        DeclCase{"procedure\tP;", "error: 定義エラーです"}, DeclCase{"proc P;", "error: 定義エラーです"},
        DeclCase{"procedure 1P;", "error: 定義エラーです"}, DeclCase{"procedure ;", "error: 定義エラーです"},
        DeclCase{"", "error: 定義エラーです"}, DeclCase{"procedure P(A:Integer;", "error: 定義エラーです"},
        DeclCase{"procedure P();", "error: 文法エラーです[)]"},
        DeclCase{"procedure P(A:Integer;B:Word);", "error: 文法エラーです[WORD]"},
        DeclCase{"procedure P(A Integer);", "error: 文法エラーです[INTEGER]"},
        DeclCase{"procedure P(A:Integer B:Real);", "error: 文法エラーです[B]"},
        DeclCase{"procedure P(A:Integer;a:String);", "error: 仮引数名の重複定義[A]"},
        DeclCase{"procedure P(A,A:Integer);", "error: 仮引数名の重複定義[A]"},
        DeclCase{"procedure P(A:Integer", "error: 定義エラーです"},
        DeclCase{"procedure sleep;", "error: 手続き/関数の重複宣言[SLEEP]"},
        DeclCase{"function SLEEP:Integer;", "error: 手続き/関数の重複宣言[SLEEP]"},
        DeclCase{"procedure copy(x:Integer);", "error: 手続き/関数の重複宣言[COPY]"}),
    tavrel::test_names::ByRowAnd<&DeclCase::line>());

TEST(Declarations, EveryParameterStartsEmpty) {
  TKorvo k;
  k.DeclareRoutine("procedure P(A:Integer;B:Real;C:String);Index 3;", false);
  // Looking up "p" finds the routine declared as P, so Lookup ignores case.
  const TPrototype* p = k.ProcList().Lookup("p");
  ASSERT_NE(p, nullptr);
  // Integer, real and string fields are all checked for every parameter, whatever its declared
  // type.
  for (const TParam& param : p->Params) {
    EXPECT_EQ(param.Record.IntValue, 0);
    EXPECT_EQ(param.Record.RealValue, 0.0);
    EXPECT_EQ(param.Record.StrValue, "");
  }
}

}  // namespace
}  // namespace korvo
