#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "script/korvo.h"
#include "tests/script/statement_fixture.h"

namespace korvo {
namespace {

using testing_support::StatementCase;
using testing_support::StatementFixture;

class Loops : public StatementFixture {};

TEST_P(Loops, Run) { Check(); }

INSTANTIATE_TEST_SUITE_P(
    For, Loops,
    testing::Values(StatementCase{"FOR i := 1 TO 3 DO n := n + 1", "n=3 i=3"},
                    StatementCase{"FOR i := 3 TO 1 DO n := n + 1", "n=0 i=3"},
                    StatementCase{"for i := 3 downto 1 do n := n * 10 + i", "n=321 i=1"},
                    StatementCase{"n := 2 ; FOR i := 1 TO n DO n := n + 1", "n=4 i=2"},
                    StatementCase{"FOR i := 1 TO 5 DO BEGIN i := 10 ; n := n + 1 END", "n=5 i=10"},
                    StatementCase{"FOR i := 1 TO 2 DO FOR j := i TO 3 DO n := n * 10 + j", "n=12323 i=2 j=3"},
                    // 32-bit counting: start and end are the low 32 bits, taken as signed.
                    StatementCase{"FOR i := 2147483646 TO 2147483647 DO n := n + 1", "n=2 i=2147483647"},
                    StatementCase{"FOR i := -2147483647 DOWNTO -2147483648 DO n := n + 1", "n=2 i=-2147483648"},
                    StatementCase{"FOR i := 4294967297 TO 3 DO n := n + 1", "n=3 i=3"},
                    StatementCase{"FOR i := 1 TO 4294967298 DO n := n + 1", "n=2 i=2"},
                    StatementCase{"FOR i := 0 TO 4294967295 DO n := n + 1", "n=0 i=0"},
                    // The header may be any expression; the end value is evaluated once, before the first run.
                    StatementCase{"x := 2 ; FOR i := x * 2 TO x * 3 DO x := x + 10", "x=32 i=6"},
                    StatementCase{"FOR i := 1 TO 3 DO BEGIN IF i = 2 THEN BREAK ; n := n + 1 END", "n=1 i=2"},
                    StatementCase{"FOR i := 1 TO 3 DO BEGIN IF i = 2 THEN CONTINUE ; n := n + 1 END", "n=2 i=3"},
                    StatementCase{"FOR r := 1 TO 3 DO n := 1", "error: 文法エラーです[for]"},
                    StatementCase{"FOR s := 1 TO 3 DO n := 1", "error: 文法エラーです[for]"},
                    StatementCase{"FOR Limit := 1 TO 3 DO n := 1", "error: 文法エラーです[for]"},
                    StatementCase{"FOR k := 1 TO 3 DO n := 1", "error: 文法エラーです[for]"},
                    StatementCase{"FOR i = 1 TO 3 DO x := 1", "error: 文法エラーです[for]"},
                    StatementCase{"FOR i := 1 TO 3 x := 1", "error: 文法エラーです[for] | i=1"},
                    StatementCase{"FOR i := 1 , 3 DO x := 1", "error: 文法エラーです[for]"},
                    // A string start converts by the text-to-integer rule: 'a' is -1.
                    StatementCase{"FOR i := 'a' TO 1 DO n := n + 1", "n=3 i=1"},
                    StatementCase{"FOR i := 1 TO 3 DO n := n div (2 - i)", "error: ゼロによる除算 | i=2 n=0"}),
    testing_support::ByScript());

INSTANTIATE_TEST_SUITE_P(
    WhileRepeat, Loops,
    testing::Values(StatementCase{"WHILE 0 DO x := 1", "x=0"}, StatementCase{"WHILE x < 3 DO x := x + 1", "x=3"},
                    StatementCase{"WHILE x < 3 x := x + 1", "error: 文法エラーです[while]"},
                    StatementCase{"while x < 5 do begin x := x + 1 ; if x = 2 then continue ; n := n + x end",
                                  "x=5 n=13"},
                    StatementCase{"x := 5 ; REPEAT x := x + 1 UNTIL x >= 3", "x=6"},
                    StatementCase{"REPEAT UNTIL True ; x := 1", "x=1"},
                    StatementCase{"REPEAT x := x + 1 ; n := n + 2 UNTIL x = 3 ; y := 1", "x=3 n=6 y=1"},
                    // The condition is tested after a CONTINUE too.
                    StatementCase{"REPEAT x := x + 1 ; IF x < 4 THEN CONTINUE ; n := n + 1 UNTIL x >= 4", "x=4 n=1"},
                    StatementCase{"REPEAT x := x + 1", "error: 文法エラーです[] | x=1"},
                    StatementCase{"REPEAT REPEAT x := x + 1 UNTIL x mod 3 = 0 ; n := n + 1 UNTIL x >= 9", "x=9 n=3"}),
    testing_support::ByScript());

// A branch beginning with REPEAT takes the whole REPEAT … UNTIL condition, up to ";" or ELSE.
INSTANTIATE_TEST_SUITE_P(
    RepeatAsBranch, Loops,
    testing::Values(StatementCase{"WHILE x < 3 DO REPEAT x := x + 1 ; n := n + 1 UNTIL True ; y := 1", "x=3 n=3 y=1"},
                    StatementCase{"IF 1 THEN REPEAT x := x + 1 UNTIL x >= 2 ELSE y := 9 ; a := 1", "x=2 y=0 a=1"},
                    StatementCase{"IF 0 THEN REPEAT x := x + 1 UNTIL x >= 2 ELSE REPEAT y := y + 1 UNTIL y = 3",
                                  "x=0 y=3"},
                    StatementCase{"FOR i := 1 TO 2 DO REPEAT n := n + 1 UNTIL n mod 3 = 0", "n=6 i=2"},
                    StatementCase{"CASE 1 OF 1 : REPEAT n := n + 1 UNTIL n > 2 ; 2 : x := 1 ; END", "n=3 x=0"}),
    testing_support::ByScript());

INSTANTIATE_TEST_SUITE_P(
    Control, Loops,
    testing::Values(
        // BREAK ends only the innermost loop.
        StatementCase{"FOR i := 1 TO 3 DO BEGIN FOR j := 1 TO 3 DO BEGIN IF j = 2 THEN BREAK ; n := n + 1 END ; "
                      "x := x + 1 END",
                      "n=3 x=3 i=3 j=2"},
        StatementCase{"FOR i := 1 TO 3 DO BEGIN WHILE 1 DO BEGIN n := n + 1 ; IF n > 1 THEN BREAK END ; "
                      "x := x + 1 END",
                      "n=4 x=3"},
        // EXIT ends every loop and the run; the values stay.
        StatementCase{"FOR i := 1 TO 3 DO BEGIN REPEAT n := n + 1 ; IF n = 2 THEN EXIT UNTIL 0 ; x := 1 END ; "
                      "y := 1",
                      "n=2 x=0 y=0 i=1"},
        // BREAK and CONTINUE outside a loop end the run like EXIT.
        StatementCase{"x := 1 ; BREAK ; y := 1", "x=1 y=0"},
        StatementCase{"BEGIN x := 1 ; CONTINUE ; y := 1 END ; a := 1", "x=1 y=0 a=0"},
        // Inside IF: the ELSE does not run after the THEN branch broke off.
        StatementCase{"WHILE 1 DO BEGIN x := x + 1 ; IF x = 2 THEN BEGIN BREAK ; y := 5 END ELSE n := n + 1 END",
                      "x=2 n=1 y=0"},
        // Inside CASE: the other matching branches run no statement.
        StatementCase{"FOR i := 1 TO 2 DO CASE i OF 1 .. 2 : BEGIN n := n + 1 ; CONTINUE END ; 1 : x := 9 ; END",
                      "n=2 x=0 i=2"},
        StatementCase{"FOR i := 1 TO 3 DO CASE i OF 2 : BREAK ; ELSE n := n + 1 END ; y := 1", "n=1 y=1 i=2"},
        // After a loop that ended by BREAK, statements run normally again.
        StatementCase{"REPEAT BREAK UNTIL 0 ; x := 1", "x=1"}),
    testing_support::ByScript());

// The initial assignment of FOR is an ordinary assignment with its write event; the per-iteration
// writes raise none.
TEST(ForLoop, HostObjectCounterGetsOneWriteEvent) {
  TKorvo k;
  k.AddIntVarEx("Counter", false, 0, true, 2);
  k.AddIntVar("n", false, 0);
  std::vector<std::int64_t> writes;
  k.IntObjParam = [&](const std::string&, std::int32_t, std::uint8_t mode, std::int32_t& err, std::int64_t& value) {
    if (mode == 1) writes.push_back(value);
    err = 0;
  };
  k.RunStatements("FOR Counter := 5 TO 8 DO n := n + 1");
  EXPECT_EQ(writes, std::vector<std::int64_t>{5});
  EXPECT_EQ(k.VarList().Lookup("n")->IntValue, 4);
  EXPECT_EQ(k.VarList().Lookup("Counter")->IntValue, 8);
}

}  // namespace
}  // namespace korvo
