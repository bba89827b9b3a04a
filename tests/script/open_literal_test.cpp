// A string literal that no quote closes runs to the end of the text it is read from. Every text the
// engine cuts out of the program (a statement, a branch, a body, a condition, a label item) reads as
// its tokens each followed by one blank, so such a literal takes one blank for every text it was cut
// into on its way, and a call's argument reads as the blank before each token: none after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/korvo.h"
#include "tests/case_names.h"

namespace korvo {
namespace {

struct OpenLiteralCase {
  std::vector<std::string> source;
  // What the host saw (Print's argument in brackets), then the result or the error.
  std::string expect;
};

class OpenLiteralTable : public testing::TestWithParam<OpenLiteralCase> {};

TEST_P(OpenLiteralTable, RunsToTheEndOfTheTextItIsReadFrom) {
  TKorvo k;
  k.AddStrVar("result", "", false);
  k.AddIntVar("h", false, 0);
  k.DeclarePrototype() = {"procedure Print(S:String);Index 1;"};
  std::string seen;
  k.ProcParam = [&](const std::string&, std::int32_t, const TParamList& args, std::int32_t& err) {
    seen += "Print[" + args[0].Record.StrValue + "] ";
    err = 0;
  };
  k.Source() = GetParam().source;
  try {
    k.Execute();
    seen += "result[" + k.GetStrVar("result") + "]";
  } catch (const EKorvoBase& e) {
    seen += std::string("error[") + e.what() + "]";
  }
  EXPECT_EQ(seen, GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenLiteralTable,
    testing::Values(
        // The last statement: cut once from the program.
        OpenLiteralCase{{"result := 'x END ;"}, "result['x END ;\r\n ]"},
        OpenLiteralCase{{"result := 'x", "", "// c"}, "result['x\r\n ]"},
        // A middle line: the literal takes the lines after it.
        OpenLiteralCase{{"h := 1;", "result := 'abc", "h := 2;"}, "result['abc\r\nh := 2 ;\r\n ]"},
        // A block, a branch, a body: cut three times (statement, branch, statement).
        OpenLiteralCase{{"BEGIN", "result := 'x END ;"}, "result['x END ;\r\n   ]"},
        OpenLiteralCase{{"IF 1 THEN result := 'a"}, "result['a\r\n   ]"},
        OpenLiteralCase{{"IF 0 THEN result := 'b' ELSE result := 'a"}, "result['a\r\n   ]"},
        OpenLiteralCase{{"IF 1 THEN BEGIN result := 'a"}, "result['a\r\n   ]"},
        OpenLiteralCase{{"FOR h := 1 TO 2 DO result := result + 'q"}, "result['q\r\n   'q\r\n   ]"},
        OpenLiteralCase{{"WHILE h < 2 DO BEGIN h := h + 1; result := result + 'w"}, "result['w\r\n   'w\r\n   ]"},
        // After an operator, in an expression cut once.
        OpenLiteralCase{{"result := Copy('abc', 1, 2) + 'z"}, "result[ab'z\r\n ]"},
        // A procedure's argument puts its blank before each token: none is added after the literal,
        // and the missing ")" fails after the call.
        OpenLiteralCase{{"Print('a"}, "Print['a\r\n ] error[文法エラーです[]]"},
        OpenLiteralCase{{"Print('a' + 'b"}, "Print[a'b\r\n ] error[文法エラーです[]]"},
        // A function's argument list that the literal swallows: the missing arguments fail.
        OpenLiteralCase{{"result := Copy('abc"}, "error[文法エラーです[]]"},
        OpenLiteralCase{{"REPEAT h := h + 1; result := result + 'r"}, "error[文法エラーです[]]"},
        OpenLiteralCase{{"CASE 1 OF 1: result := 'c"}, "error[endがありません[case]]"},
        OpenLiteralCase{{"CASE Length('ab", "OF 1: result := 'q'; END"}, "error[ofがありません[case]]"}),
    tavrel::test_names::ByRowAnd<&OpenLiteralCase::source>());

}  // namespace
}  // namespace korvo
