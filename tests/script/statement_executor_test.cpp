/*
 * Runs statement texts through TKorvo::RunStatements and compares what they leave behind. The
 * parameterized suites feed StatementCase rows to StatementFixture::Check, which formats either
 * the named variables or the raised error plus the variables after it. The direct tests cover
 * variables named like keywords, host-object read and write callbacks, how often the message pump
 * is called, and the nesting limit, which must raise the too-deep error and leave the component
 * usable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/message_pump.h"
#include "script/korvo.h"
#include "tests/case_names.h"
#include "tests/script/statement_fixture.h"

namespace korvo {
namespace {

using testing_support::StatementCase;
using testing_support::StatementFixture;

// One empty subclass lets every INSTANTIATE_TEST_SUITE_P below share the single Run test.
class Statements : public StatementFixture {};

TEST_P(Statements, Run) { Check(); }

// An integer target drops the fraction (2.9 gives 2), while the REAL r keeps 3.5. A #0 inside a
// string ends the stored text. Names ignore case, so X and x are one variable. True and the
// read-only Limit refuse writes. An error in the first statement stops the list, so "'a' ; x := 1"
// leaves x at 0.
INSTANTIATE_TEST_SUITE_P(
    Assignment, Statements,
    testing::Values(StatementCase{"x := 1 + 2", "x=3"}, StatementCase{"r := 1 + 2", "r=3"},
                    StatementCase{"r := 7 / 2", "r=3.5"}, StatementCase{"x := 7 / 2", "x=7"},
                    StatementCase{"x := 2.9", "x=2"}, StatementCase{"s := 'a' + 'b'", "s='ab'"},
                    StatementCase{"s := 'ab'#0'cd'", "s='ab'"}, StatementCase{"s := IntToStr(12) + 'h'", "s='12h'"},
                    StatementCase{"X := 4 ; x := x * 2", "x=8"},
                    StatementCase{"True := 0", "error: 読取専用オブジェクトには代入できません[True]"},
                    StatementCase{"limit := 0", "error: 読取専用オブジェクトには代入できません[limit]"},
                    StatementCase{"x = 1", "error: 文法エラーです[=]"}, StatementCase{"x", "error: 文法エラーです[]"},
                    StatementCase{"1 := x", "error: 文法エラーです[1]"},
                    StatementCase{"foo := 1", "error: 文法エラーです[foo]"},
                    StatementCase{"'a' ; x := 1", "error: 文法エラーです['a'] | x=0"},
                    StatementCase{"x := ", "error: 文法エラーです[]"},
                    // A failed evaluation leaves the old value; earlier statements stay done.
                    StatementCase{"x := 5 ; x := 1 div 0 ; y := 1", "error: ゼロによる除算 | x=5 y=0"},
                    StatementCase{"s := 'keep' ; s := 'a' + 1", "error: 文法エラーです[1] | s='keep'"},
                    // Keywords are not reserved, and the tokens of an expression are not run as statements.
                    StatementCase{"x := 1 y := 2", "x=1 y=0"}, StatementCase{"; ; x := 1 ;", "x=1"}),
    testing_support::ByScript());

// Text after the closing END is ignored, so the y in "begin x := 1 end y" is never run.
INSTANTIATE_TEST_SUITE_P(Compound, Statements,
                         testing::Values(StatementCase{"BEGIN END", ""}, StatementCase{"begin x := 1 end y", "x=1"},
                                         StatementCase{"BEGIN x := 1 ; BEGIN y := 2 END ; a := 3 END", "x=1 y=2 a=3"},
                                         // The END may be missing at the end of the text.
                                         StatementCase{"BEGIN x := 1 ; y := 2", "x=1 y=2"},
                                         StatementCase{"BEGIN x := 1 ; END ; y := 2", "x=1 y=2"},
                                         StatementCase{"BEGIN x := 1 ; y = 2 END", "error: 文法エラーです[=] | x=1"}),
                         testing_support::ByScript());

// Any nonzero value counts as true, including -1. In the last nested case a is 0, so the outer IF
// skips everything and x stays 0. A missing THEN or a missing branch reports the IF itself.
INSTANTIATE_TEST_SUITE_P(
    If, Statements,
    testing::Values(StatementCase{"IF 2 THEN a := 1 ELSE a := 2", "a=1"},
                    StatementCase{"IF 0 THEN a := 1 ELSE a := 2", "a=2"}, StatementCase{"if 0 then a := 1", "a=0"},
                    StatementCase{"IF 'abc' = 'abc' THEN a := 1", "a=1"},
                    StatementCase{"IF x > 0 a := 1", "error: 文法エラーです[if]"},
                    StatementCase{"IF 1 THEN", "error: 文法エラーです[if]"},
                    // The inner IF takes the ELSE.
                    StatementCase{"a := -1 ; IF a THEN IF b THEN x := 1 ELSE x := 2", "x=2"},
                    StatementCase{"IF a THEN IF b THEN x := 1 ELSE x := 2", "x=0"},
                    StatementCase{"a := 1 ; IF a THEN BEGIN x := 1 END ELSE BEGIN x := 2 END ; y := 3", "x=1 y=3"},
                    StatementCase{"IF a THEN BEGIN x := 1 END ELSE BEGIN x := 2 ; y := 3 END", "x=2 y=3"},
                    // The condition is evaluated once, after the THEN branch has been cut out.
                    StatementCase{"IF x = 0 THEN x := 1 ELSE x := 2", "x=1"},
                    StatementCase{"IF 1 div 0 THEN x := 1", "error: ゼロによる除算 | x=0"}),
    testing_support::ByScript());

// Labels are comma lists or lo..hi ranges, and 5..3 matches nothing. Labels may be expressions:
// Pos('b', 'abc') and Pos('a', 'xa') are both 2, so a becomes 1. In the last case n is 0, so the
// branch runs and a is 1 before the missing END is reported.
INSTANTIATE_TEST_SUITE_P(
    Case, Statements,
    testing::Values(
        StatementCase{"n := 2 ; CASE n OF 1 , 2 : a := 1 ; 3 .. 5 : a := 2 ; ELSE a := 0 ; END", "a=1"},
        StatementCase{"n := 4 ; CASE n OF 1 , 2 : a := 1 ; 3 .. 5 : a := 2 ; ELSE a := 0 ; END", "a=2"},
        StatementCase{"n := 9 ; CASE n OF 1 , 2 : a := 1 ; 3 .. 5 : a := 2 ; ELSE a := 0 ; b := 7 END", "a=0 b=7"},
        // Every matching branch runs.
        StatementCase{"n := 3 ; CASE n OF 1 .. 5 : a := 1 ; 3 : b := 1 ; END", "a=1 b=1"},
        StatementCase{"n := 1 ; CASE n OF 1 : BEGIN a := 1 END END", "a=1"},
        StatementCase{"n := 1 ; case n of 1 : begin a := 1 ; b := 2 end ; 2 : a := 5 ; end ; x := 1", "a=1 b=2 x=1"},
        StatementCase{"CASE n OF 5 .. 3 : a := 1 ; END", "a=0"},
        StatementCase{"s := 'b' ; CASE Pos ( s , 'abc' ) OF Pos ( 'a' , 'xa' ) , 9 : a := 1 ; END", "a=1"},
        StatementCase{"CASE n OF 1 : a := 1 ; 2 : a := 2 END", "error: endがありません[case]"},
        StatementCase{"CASE n 1 : a := 1 ; END", "error: ofがありません[case]"},
        StatementCase{"CASE n OF 1 a := 1 ; END", "error: 式が不正です[case]"},
        StatementCase{"CASE n OF 0 : a := 1 ; ELSE a := 2 ;", "error: endがありません[case] | a=1"}),
    testing_support::ByScript());

// Known procedures and functions run as statements with any case in their names, and a function's
// result is dropped. An unknown name, a missing parenthesis, or a wrong argument count or type
// gives a syntax error naming the offending token.
INSTANTIATE_TEST_SUITE_P(Calls, Statements,
                         testing::Values(StatementCase{"ProcessMessages ; x := 1", "x=1"},
                                         StatementCase{"ProcessMessages()", ""}, StatementCase{"Length('abc')", ""},
                                         StatementCase{"sleep(0) ; SLEEP(0)", ""},
                                         StatementCase{"Foo(1)", "error: 文法エラーです[Foo]"},
                                         StatementCase{"Sleep 10", "error: 文法エラーです[10]"},
                                         StatementCase{"Sleep()", "error: 文法エラーです[]"},
                                         StatementCase{"Sleep(0, 20)", "error: 文法エラーです[,]"},
                                         StatementCase{"Length(12)", "error: 文法エラーです[12]"},
                                         StatementCase{"Copy('abc', 1)", "error: 文法エラーです[]"},
                                         // After a call, the assignment and keyword stages look at what follows it.
                                         StatementCase{"ProcessMessages x := 4", "x=4"},
                                         StatementCase{"ProcessMessages BEGIN x := 5 END", "x=5"}),
                         testing_support::ByScript());

// A variable named like a keyword is a variable; its value inside an expression is only a value.
TEST(KeywordNames, VariablesShadowKeywords) {
  TKorvo k;
  // Declaring Exit and Begin as variables turns "exit := 5" into an assignment. Inside an
  // expression, Begin reads as its value 0, so y becomes 2.
  for (const char* name : {"Exit", "Begin", "x", "y"}) k.AddIntVar(name, false, 0);
  k.RunStatements("exit := 5 ; x := Exit + 1 ; y := Begin + 2");
  EXPECT_EQ(k.VarList().Lookup("Exit")->IntValue, 5);
  EXPECT_EQ(k.VarList().Lookup("x")->IntValue, 6);
  EXPECT_EQ(k.VarList().Lookup("y")->IntValue, 2);
}

// Records the events of the host objects.
struct ObjectLog {
  std::vector<std::string> events;
};

TEST(HostObjects, AssignmentRaisesOneWriteEventWithTheNewValue) {
  TKorvo k;
  ObjectLog log;
  k.AddIntVarEx("Tick", false, 7, true, 3);
  k.AddStrVarEx("Label", "old", false, true, 4);
  k.AddIntVarEx("Frozen", true, 1, true, 5);
  // The handler's index parameter carries the last argument of AddIntVarEx, 3 for Tick. Mode 0
  // arrives on a read, and the value set here replaces the stored 7.
  k.IntObjParam = [&](const std::string& name, std::int32_t index, std::uint8_t mode, std::int32_t& err,
                      std::int64_t& value) {
    log.events.push_back(name + "/" + std::to_string(index) + "/" + std::to_string(mode) + "/" + std::to_string(err) +
                         "/" + std::to_string(value));
    if (mode == 0) {
      value = 40;
      err = 0;
    } else {
      value = 999;  // not read back
      err = 9;      // not examined
    }
  };
  k.StrObjParam = [&](const std::string& name, std::int32_t index, std::uint8_t mode, std::int32_t& err,
                      std::string& value) {
    log.events.push_back(name + "/" + std::to_string(index) + "/" + std::to_string(mode) + "/" + std::to_string(err) +
                         "/" + value);
  };
  k.RunStatements("tick := Tick + 2 ; label := 'new' + #0 + 'x'");
  // The read logs err -1 and the stored 7, and the handler returns 40, so Tick + 2 is 42. That is
  // written once with mode 1, and the 999 and 9 set on writes are ignored. Label is only written,
  // cut at #0 to "new".
  EXPECT_EQ(log.events, (std::vector<std::string>{"Tick/3/0/-1/7", "Tick/3/1/0/42", "Label/4/1/0/new"}));
  EXPECT_EQ(k.VarList().Lookup("Tick")->IntValue, 42);
  EXPECT_EQ(k.GetStrVar("Label"), "new");
  // The expectation has no " | " part, so only the error text is compared.
  EXPECT_EQ(testing_support::Outcome(k, "error: x", [&] { k.RunStatements("Frozen := 2"); }),
            "error: 読取専用オブジェクトには代入できません[Frozen]");
}

TEST(HostObjects, WriteWithoutHandlerStoresSilently) {
  TKorvo k;
  // Without an IntObjParam handler the assignment still lands in the variable.
  k.AddIntVarEx("Obj", false, 0, true, 1);
  k.RunStatements("Obj := 12");
  EXPECT_EQ(k.VarList().Lookup("Obj")->IntValue, 12);
}

// Counts dispatches instead of pumping, so the tests can assert exact call numbers.
class CountingPump : public tavrel::platform::MessagePump {
 public:
  void ProcessMessages() override { ++calls; }
  int calls = 0;
};

TEST(MessageDispatch, OncePerStatementListAndPerProcessMessagesCall) {
  CountingPump pump;
  TKorvoServices services;
  services.Messages = &pump;
  TKorvo k(services);
  k.AddIntVar("x", false, 0);
  // One call for the outer statement list and one for each BEGIN block's list makes 3.
  k.RunStatements("BEGIN BEGIN END END");
  EXPECT_EQ(pump.calls, 3);
  pump.calls = 0;
  // The list itself, the FOR header, three bodies.
  k.RunStatements("FOR x := 1 TO 3 DO x := x");
  EXPECT_EQ(pump.calls, 5);
  pump.calls = 0;
  // One call for the list plus one for each explicit ProcessMessages makes 3.
  k.RunStatements("ProcessMessages ; ProcessMessages");
  EXPECT_EQ(pump.calls, 3);
}

// The text that opens and closes one nesting level, and a depth that must reach the limit.
struct NestingCase {
  std::string open;
  std::string close;
  int depth;
};

class DeepNesting : public testing::TestWithParam<NestingCase> {};

// Deep nesting ends with the script error instead of exhausting the stack, and quickly.
TEST_P(DeepNesting, EndsWithTooDeepOrRuns) {
  const auto& c = GetParam();
  TKorvo k;
  k.AddIntVar("x", false, 0);
  // Builds depth openers, one increment of x, then depth closers.
  auto nest = [&](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += c.open;
    text += "x := x + 1 ";
    for (int i = 0; i < depth; ++i) text += c.close;
    return text;
  };
  // Fifty levels stay under the limit. With x at 0, every form runs the body exactly once,
  // including WHILE x = 0, which stops once x is 1.
  k.RunStatements(nest(50));
  EXPECT_EQ(k.VarList().Lookup("x")->IntValue, 1);
  // Resets x so the WHILE form enters its loops again at the deep level.
  k.RunStatements("x := 0");
  EXPECT_EQ(testing_support::Outcome(k, "error: ", [&] { k.RunStatements(nest(c.depth)); }),
            std::string("error: ") + std::string(tavrel::messages::MessageText(MessageId::TooDeep)));
  // The nesting count is back to zero: a normal statement list runs again.
  k.RunStatements("x := 7");
  EXPECT_EQ(k.VarList().Lookup("x")->IntValue, 7);
}

// BEGIN gets a larger depth than the other forms, and each row is named by its opener text.
INSTANTIATE_TEST_SUITE_P(Forms, DeepNesting,
                         testing::Values(NestingCase{"BEGIN ", "END ", 100000}, NestingCase{"IF 1 THEN ", "", 20000},
                                         NestingCase{"WHILE x = 0 DO ", "", 20000},
                                         NestingCase{"REPEAT ", "UNTIL 1 ", 20000},
                                         NestingCase{"CASE 1 OF 1 : ", "; END ", 20000}),
                         tavrel::test_names::ByRowAnd<&NestingCase::open>());

}  // namespace
}  // namespace korvo
