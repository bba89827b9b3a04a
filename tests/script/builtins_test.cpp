/*
 * Tests the korvo script built-ins. String and integer expressions run through parameterised value
 * tables, and expected error texts are captured with ErrorOf. Consistency checks match the
 * built-in catalogue against the prototypes that a TKorvo declares. Service-backed built-ins are
 * driven through TKorvoServices, which points a TKorvo at fake launcher, dialog, collation and
 * clock objects that record what they were asked. Further tests cover the Shift-JIS code page and
 * cancellation, which a TKorvo asks about through the services' Cancelled check.
 */
#include "script/builtins.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/collation.h"
#include "platform/dialogs.h"
#include "platform/process_launcher.h"
#include "script/korvo.h"
#include "tests/script/expression_table.h"
#include "tests/script/script_errors.h"

namespace korvo {
namespace {

using testing_support::ErrorOf;

using StrCase = testing_support::ExpressionCase<std::string>;
using IntCase = testing_support::ExpressionCase<std::int64_t>;

// Each case pairs an expression with its expected string result; ByText names each instance after
// its expression.
class StringBuiltIns : public testing_support::ValueTable<std::string> {};

TEST_P(StringBuiltIns, Result) { Check(); }

// Positions are 1-based; a start below 1 counts as 1, and a count past the end stops at the end.
// Large numbers keep only their low 32 bits: 4294967298 = 2^32 + 2 acts as 2, and 4294967295 acts
// as -1. Case mapping leaves non-ASCII bytes alone. Trim drops tabs and line breaks but not the
// ideographic space E3 80 80. FloatToStr prints 15 significant digits, and StrToFloat gives 0 for
// '1,5' and for an overflowing '1e999'.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringBuiltIns,
    testing::Values(StrCase{"Copy('abcdef', 2, 3)", "bcd"}, StrCase{"Copy('abcdef', 0, 2)", "ab"},
                    StrCase{"Copy('abcdef', -5, 2)", "ab"}, StrCase{"Copy('abcdef', 5, 10)", "ef"},
                    StrCase{"Copy('abcdef', 7, 1)", ""}, StrCase{"Copy('abcdef', 2, -1)", ""},
                    StrCase{"Copy('abcdef', 2, 0)", ""}, StrCase{"Copy('abcdef', 4294967298, 1)", "b"},
                    StrCase{"Copy('abcdef', 1, 2147483647)", "abcdef"}, StrCase{"Copy('abcdef', 2, 4294967295)", ""},
                    StrCase{"Copy('', 1, 1)", ""}, StrCase{"Delete('abcdef', 2, 3)", "aef"},
                    StrCase{"Delete('abcdef', 0, 3)", "abcdef"}, StrCase{"Delete('abcdef', 7, 1)", "abcdef"},
                    StrCase{"Delete('abcdef', 5, 10)", "abcd"}, StrCase{"Delete('abcdef', 1, 0)", "abcdef"},
                    StrCase{"Delete('abcdef', 1, 4294967297)", "bcdef"}, StrCase{"Insert('XY', 'abc', 2)", "aXYbc"},
                    StrCase{"Insert('XY', 'abc', 0)", "XYabc"}, StrCase{"Insert('XY', 'abc', 4)", "abcXY"},
                    StrCase{"Insert('XY', 'abc', 10)", "abcXY"}, StrCase{"Insert('', 'abc', 2)", "abc"},
                    StrCase{"Insert('XY', 'abc', 4294967298)", "aXYbc"}, StrCase{"IntToStr(-42)", "-42"},
                    StrCase{"IntToStr(0)", "0"}, StrCase{"IntToStr(-9223372036854775807 - 1)", "-9223372036854775808"},
                    StrCase{"LowerCase('AbC1\xC3\x84')", "abc1\xC3\x84"},
                    StrCase{"UpperCase('abc1\xC3\xA4')", "ABC1\xC3\xA4"}, StrCase{"Trim(#9' a b '#13#10)", "a b"},
                    StrCase{"TrimLeft('  a ')", "a "}, StrCase{"TrimRight('  a ')", "  a"},
                    StrCase{"Trim('\xE3\x80\x80x')", "\xE3\x80\x80x"}, StrCase{"Trim('   ')", ""},
                    StrCase{"FloatToStr(2.5)", "2.5"}, StrCase{"FloatToStr(1E20)", "1E20"},
                    StrCase{"FloatToStr(0)", "0"}, StrCase{"FloatToStr(Int(-0.5))", "0"},
                    StrCase{"FloatToStr(1 / 3)", "0.333333333333333"}, StrCase{"FloatToStr(Frac(-2.75))", "-0.75"},
                    StrCase{"FloatToStr(Int(2.75))", "2"}, StrCase{"FloatToStr(StrToFloat(' 1.5e2 '))", "150"},
                    StrCase{"FloatToStr(StrToFloat('1,5'))", "0"}, StrCase{"FloatToStr(StrToFloat('1e999'))", "0"},
                    StrCase{"FloatToStr(Frac(5))", "0"}, StrCase{"InputBox('c', 'p', 'default')", "default"}),
    testing_support::ByText<std::string>());

class IntegerBuiltIns : public testing_support::ValueTable<std::int64_t> {
 protected:
  // The defines test IsDefine: case is ignored but spaces are not, so 'debug' matches "DEBUG"
  // while 'spaced' misses " SPACED"; a match gives -1, the script's True.
  IntegerBuiltIns() { k.Define() = {"DEBUG", " SPACED", "other"}; }
};

TEST_P(IntegerBuiltIns, Result) { Check(); }

// Length counts bytes, so あい gives 6. StrToInt reads $ and 0x hex and gives 0 for trailing junk.
// Round sends halves to the even neighbour (2.5 gives 2, 3.5 gives 4), and 2^52 + 1 survives
// exactly. Without services, Exec, Shell and MessageBox return 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerBuiltIns,
    testing::Values(
        IntCase{"Length('')", 0}, IntCase{"Length('abc')", 3}, IntCase{"Length('\xE3\x81\x82\xE3\x81\x84')", 6},
        IntCase{"Pos('b', 'abcb')", 2}, IntCase{"Pos('', 'abc')", 0}, IntCase{"Pos('a', '')", 0},
        IntCase{"Pos('x', 'abc')", 0}, IntCase{"Pos('bc', 'abc')", 2}, IntCase{"Pos('abcd', 'abc')", 0},
        // "\x81\x82" starts on the second byte of あ (E3 81 82): no match there, only in the later "\x81\x82".
        IntCase{"Pos(#$81#$82, '\xE3\x81\x82' + #$81#$82)", 4}, IntCase{"Pos(#$82, '\xE3\x81\x82')", 0},
        IntCase{"Pos('\xE3\x81\x84', '\xE3\x81\x82\xE3\x81\x84')", 4}, IntCase{"StrToInt('$1F')", 31},
        IntCase{"StrToInt('12x')", 0}, IntCase{"StrToInt(' 7')", 7}, IntCase{"StrToInt('0x10')", 16},
        IntCase{"StrToInt('')", 0}, IntCase{"IsDefine('debug')", -1}, IntCase{"IsDefine('spaced')", 0},
        IntCase{"IsDefine(' spaced')", -1}, IntCase{"IsDefine('OTHER')", -1}, IntCase{"IsDefine('')", 0},
        IntCase{"Trunc(2.9)", 2}, IntCase{"Trunc(-2.9)", -2}, IntCase{"Trunc(-0.5)", 0}, IntCase{"Trunc(7)", 7},
        IntCase{"Round(0.5)", 0}, IntCase{"Round(1.5)", 2}, IntCase{"Round(2.5)", 2}, IntCase{"Round(3.5)", 4},
        IntCase{"Round(-2.5)", -2}, IntCase{"Round(-3.5)", -4}, IntCase{"Round(2.51)", 3}, IntCase{"Round(-0.4)", 0},
        IntCase{"Round(4503599627370497)", 4503599627370497}, IntCase{"CompareStr('a', 'a')", 0},
        IntCase{"CompareStr('a', 'b')", -1}, IntCase{"CompareStr('b', 'a')", 1},
        IntCase{"Exec('/bin/true', '', True)", 0}, IntCase{"Shell('x', '')", 0}, IntCase{"MessageBox('t', 'c', 0)", 0}),
    testing_support::ByText<std::int64_t>());

// 1e19 lies beyond INT64_MAX (about 9.22e18), and 9223372036854775807.0 rounds to 2^63 as a
// double, also out of range; -2^63 fits and gives INT64_MIN.
TEST(IntegerBuiltInErrors, TruncAndRoundOutOfRange) {
  TKorvo k;
  const std::string invalid = "arithmetic: 不正な浮動小数点数演算命令";
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Trunc(1e19)"); }), invalid);
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Round(0 - 1e19)"); }), invalid);
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Round(9223372036854775807.0)"); }), invalid);
  EXPECT_EQ(k.EvalInteger("Trunc(0 - 9223372036854775808.0)"), INT64_MIN);
}

// A built-in runs only the row with its Index that serves its kind and result type.
TEST(BuiltInDispatch, UnknownBuiltInIndexNamesTheCurrentToken) {
  // No catalogue row serves these Indexes for the declared kind and result type. The error ends
  // with the token the parser stands on: ")" after an argument list, "+" after a call without
  // arguments, and nothing at the end of the text.
  TKorvo k;
  k.DeclareRoutine("function Odd(X:Integer):Integer;Index $2099;", true);
  k.DeclareRoutine("function Odd2:Real;Index $1001;", true);
  k.DeclareRoutine("function Odd3:Integer;Index $0002;", true);
  k.DeclareRoutine("procedure Odd4;Index $0003;", true);
  k.DeclareRoutine("procedure Odd5(X:Integer);Index $2003;", true);
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Odd(1)"); }), "script: 未宣言の組み込み関数です[)]");
  EXPECT_EQ(ErrorOf([&] { k.EvalReal("Odd2 + 1"); }), "script: 未宣言の組み込み関数です[+]");
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Odd3 + 1"); }), "script: 未宣言の組み込み関数です[+]");
  EXPECT_EQ(ErrorOf([&] { k.RunStatements("Odd4"); }), "script: 未宣言の組み込み手続きです[]");
  EXPECT_EQ(ErrorOf([&] { k.RunStatements("Odd5(1)"); }), "script: 未宣言の組み込み手続きです[)]");
}

// The constructor declares each row from its own prototype line, and a call runs the row found by
// the declared Index: so the row's Index must be the one its line declares, no two rows may share
// one, and its function must serve the kind and result type that its line declares.
TEST(BuiltInCatalogue, EveryRowServesWhatItsLineDeclares) {
  TKorvo k;
  for (const TBuiltIn& row : BuiltInCatalogue()) {
    TKRVParser p(row.Prototype);
    const bool function = p.Is("function");
    p.Next();
    // The token after "function" or "procedure" is the routine's name, so the lookup finds what
    // the constructor declared from this line.
    const TPrototype* proto = (function ? k.FuncList() : k.ProcList()).Lookup(p.Token());
    ASSERT_NE(proto, nullptr) << row.Prototype;
    EXPECT_TRUE(proto->BuiltIn) << row.Prototype;
    EXPECT_EQ(proto->Index, row.Index) << row.Prototype;
    // A lookup by Index that returns any row other than this one shows that two rows share the
    // Index.
    EXPECT_EQ(FindBuiltIn(row.Index), &row) << "a second row with the Index of " << row.Prototype;
    bool serves = false;
    // Procedures return nothing, so they must be served through the TNoValue form.
    if (!function) {
      serves = BuiltInFunction<TNoValue>(row) != nullptr;
    } else if (proto->ResultType == vtInteger) {
      serves = BuiltInFunction<std::int64_t>(row) != nullptr;
    } else if (proto->ResultType == vtReal) {
      serves = BuiltInFunction<double>(row) != nullptr;
    } else {
      serves = BuiltInFunction<std::string>(row) != nullptr;
    }
    EXPECT_TRUE(serves) << row.Prototype;
  }
  // With every row found, equal counts mean the constructor declared no routine outside the
  // catalogue.
  EXPECT_EQ(BuiltInCatalogue().size(), k.ProcList().Count() + k.FuncList().Count());
}

// Records what the services were asked and answers with fixed values.
class FakeServices : public tavrel::platform::ProcessLauncher,
                     public tavrel::platform::Dialogs,
                     public tavrel::platform::Collator {
 public:
  // Returning 3 when waiting and -1 otherwise lets a test see which way the wait flag arrived.
  std::int64_t Exec(const std::string& path, const std::string& command_line, bool wait) override {
    calls.push_back("exec " + path + "|" + command_line + "|" + (wait ? "wait" : "nowait"));
    return wait ? 3 : -1;
  }
  std::uint32_t ShellOpen(const std::string& path, const std::string& command_line) override {
    calls.push_back("shell " + path + "|" + command_line);
    return 42;
  }
  std::int32_t MessageBox(const std::string& text, const std::string& caption, std::int32_t flags) override {
    calls.push_back("box " + text + "|" + caption + "|" + std::to_string(flags));
    return 6;
  }
  std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& fallback) override {
    calls.push_back("input " + caption + "|" + prompt + "|" + fallback);
    return "typed";
  }
  // Returns ±5 by length so the tests can see that CompareStr reduces the collator's answer to -1
  // or 1.
  int Compare(std::string_view a, std::string_view b) override {
    calls.push_back("compare " + std::string(a) + "|" + std::string(b));
    return a.size() < b.size() ? -5 : (a.size() > b.size() ? 5 : 0);
  }
  std::vector<std::string> calls;
};

TEST(ServiceBuiltIns, ReachTheServicesWithTheirArguments) {
  FakeServices fake;
  TKorvoServices services;
  services.Processes = &fake;
  services.Dialogs = &fake;
  services.Collator = &fake;
  TKorvo k(services);
  EXPECT_EQ(k.EvalInteger("Exec('/bin/prog', 'a b', True)"), 3);
  // Only -1 (True) waits: 1 does not, and neither does 4294967295, whose low 32 bits equal -1.
  EXPECT_EQ(k.EvalInteger("Exec('/bin/prog', '', -1)"), 3);
  EXPECT_EQ(k.EvalInteger("Exec('/bin/prog', '', 1)"), -1) << "only the whole value -1 waits";
  EXPECT_EQ(k.EvalInteger("Exec('/bin/prog', '', 4294967295)"), -1);
  EXPECT_EQ(k.EvalInteger("Shell('doc.txt', '-x')"), 42);
  // 4294967296 + 36 reaches the service as 36, since only the low 32 bits are passed on.
  EXPECT_EQ(k.EvalInteger("MessageBox('text', 'title', 4294967296 + 36)"), 6);
  EXPECT_EQ(k.EvalString("InputBox('c', 'p', 'd')"), "typed");
  EXPECT_EQ(k.EvalInteger("CompareStr('a', 'bb')"), -1);
  EXPECT_EQ(k.EvalInteger("CompareStr('ccc', 'b')"), 1);
  EXPECT_EQ(fake.calls,
            (std::vector<std::string>{"exec /bin/prog|a b|wait", "exec /bin/prog||wait", "exec /bin/prog||nowait",
                                      "exec /bin/prog||nowait", "shell doc.txt|-x", "box text|title|36", "input c|p|d",
                                      "compare a|bb", "compare ccc|b"}));
}

TEST(ServiceBuiltIns, PosFollowsTheShiftJisCodePage) {
  TKorvoServices services;
  services.CodePage = tavrel::platform::CodePage::ShiftJis;
  TKorvo k(services);
  // 0x82 0xA0 is one double-byte character; "\xA0" inside it is no match, the later one is.
  EXPECT_EQ(k.EvalInteger("Pos(#$A0, #$82#$A0#$A0)"), 3);
  EXPECT_EQ(k.EvalInteger("Pos(#$82#$A0, 'a' + #$82#$A0)"), 2);
}

TEST(ServiceBuiltIns, CaseMappingLeavesShiftJisCharactersWhole) {
  TKorvoServices services;
  services.CodePage = tavrel::platform::CodePage::ShiftJis;
  TKorvo k(services);
  // 0x83 0x41 is one character whose second byte reads as 'A'; the letters around it change.
  EXPECT_EQ(k.EvalString("LowerCase('X' + #$83#$41 + 'Y')"), "x\x83\x41y");
  EXPECT_EQ(k.EvalString("UpperCase('x' + #$83#$61 + 'y')"), "X\x83\x61Y");
}

// Records each requested sleep instead of waiting; the tick count stays 0.
class RecordingClock : public tavrel::platform::Clock {
 public:
  void Sleep(std::uint32_t ms) override { sleeps.push_back(ms); }
  std::uint32_t TickCount() override { return 0; }
  std::vector<std::uint32_t> sleeps;
};

TEST(SleepProcedure, TakesTheLow32BitsAsUnsignedMilliseconds) {
  RecordingClock clock;
  TKorvoServices services;
  services.Clock = &clock;
  TKorvo k(services);
  // Names ignore case; -1 becomes 4294967295, 4294967306 = 2^32 + 10 becomes 10, and the string
  // '7' is converted to 7.
  k.RunStatements("Sleep(10) ; sleep(-1) ; SLEEP(4294967306) ; Sleep('7')");
  EXPECT_EQ(clock.sleeps, (std::vector<std::uint32_t>{10, 4294967295u, 10, 7}));
}

TEST(SleepProcedure, WithoutClockSleepsForReal) {
  TKorvo k;
  const auto started = std::chrono::steady_clock::now();
  k.RunStatements("Sleep(20)");
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace korvo

namespace korvo {
namespace {

// A host that asks for the run to end once its check has been asked `allowed` times.
struct CancellingHost {
  // The check answers true from the (allowed + 1)th asking onward.
  explicit CancellingHost(int limit) : allowed(limit) {
    services.Clock = &clock;
    services.Cancelled = [this] { return ++asked > allowed; };
  }
  int allowed;
  int asked = 0;
  RecordingClock clock;
  TKorvoServices services;
};

TEST(Cancellation, EndsAnEndlessLoopAndAnEmptyOneAtAStatementBoundary) {
  // A fresh host for each program, so asked counts only that program's checks.
  for (const char* program : {"WHILE True DO x := x + 1", "WHILE True DO ;", "REPEAT UNTIL False"}) {
    CancellingHost host(1000);
    TKorvo k(host.services);
    k.AddIntVar("x", false, 0);
    EXPECT_THROW(k.RunStatements(program), ERunCancelled) << program;
    // 1001 askings ended the loop even when its body is empty, so the check is asked on every
    // pass, not only after statements that do work.
    EXPECT_EQ(host.asked, 1001) << program;
  }
}

TEST(Cancellation, IsAskedAfterAWaitOfABuiltIn) {
  // Asked at the start of the list and after nothing else: the Sleep's own question ends the run,
  // so nothing after it runs.
  CancellingHost host(1);
  TKorvo k(host.services);
  k.AddIntVar("x", false, 0);
  EXPECT_THROW(k.RunStatements("Sleep(5) ; x := 1"), ERunCancelled);
  EXPECT_EQ(host.clock.sleeps, (std::vector<std::uint32_t>{5}));
  EXPECT_EQ(k.EvalInteger("x"), 0);
}

TEST(Cancellation, WithoutTheCheckARunEndsNormally) {
  // A default TKorvo has no Cancelled check, so the loop runs to its own end.
  TKorvo k;
  k.AddIntVar("x", false, 0);
  k.RunStatements("WHILE x < 1000 DO x := x + 1");
  EXPECT_EQ(k.EvalInteger("x"), 1000);
}

}  // namespace
}  // namespace korvo
