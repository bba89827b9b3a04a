/*
 * Host procedures declared through DeclarePrototype and served by ProcParam are tested here. The
 * tests check how arguments fill the parameter records, when malformed calls fail relative to the
 * call itself, and how handler failures reach ErrorProc. The HostProcedures fixture declares the
 * prototypes and two variables. Serve installs a handler that records each call through Describe,
 * and Run replaces the source and returns ErrorOf's text for one Execute. The built-in Sleep is
 * checked against a Clock passed in TKorvoServices.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "script/korvo.h"
#include "tests/script/script_errors.h"

namespace korvo {
namespace {

using testing_support::ErrorOf;

// One ProcParam call as the handler saw it: name, index and every argument by its type.
std::string Describe(const std::string& name, std::int32_t index, const TParamList& args) {
  // The result is built as "NAME/index" followed by one "Name=value" per record; the switch on
  // ParamType picks which field of the record to print.
  std::string out = name + "/" + std::to_string(index);
  for (const TParam& p : args) {
    out += " " + p.Name + "=";
    switch (p.Record.ParamType) {
      case vtInteger:
        out += std::to_string(p.Record.IntValue);
        break;
      case vtReal:
        out += FloatToStr(p.Record.RealValue);
        break;
      default:
        out += "'" + p.Record.StrValue + "'";
        break;
    }
  }
  return out;
}

class HostProcedures : public testing::Test {
 protected:
  HostProcedures() {
    // Beep has no Index clause and reports index 0, and Twice is a function declared among the
    // procedures.
    k.DeclarePrototype() = {"procedure Print(S:String);Index 1;", "procedure Put(A:Integer;R:Real;S:String);Index 7;",
                            "procedure Beep;", "function Twice(X:Integer):Integer;Index 3;"};
    k.AddStrVar("s", "hello", false);
    k.AddIntVar("x", false, 0);
  }
  // Runs script lines; returns the error or "no error".
  std::string Run(std::vector<std::string> lines) {
    k.Source() = std::move(lines);
    return ErrorOf([&] { k.Execute(); });
  }
  void Serve() {
    k.ProcParam = [&](const std::string& name, std::int32_t index, const TParamList& args, std::int32_t& err) {
      calls.push_back(Describe(name, index, args));
      err = 0;
    };
  }
  TKorvo k;
  std::vector<std::string> calls;
};

TEST_F(HostProcedures, ArgumentsReachTheHandlerThroughTheParameterRecords) {
  Serve();
  EXPECT_EQ(Run({"Print('a' + 'b');", "print(Copy(s, 1, 2));", "PUT(1 + 1, 2.5 * 2, 'x' + #0 + 'y');", "Beep;",
                 "Beep();"}),
            "no error");
  // Names arrive in upper case whatever the script wrote. 'x' + #0 + 'y' reaches the handler as
  // 'x' because the stored argument ends at its first NUL, and R=5 is FloatToStr of 5.0.
  EXPECT_EQ(calls, (std::vector<std::string>{"PRINT/1 S='ab'", "PRINT/1 S='he'", "PUT/7 A=2 R=5 S='x'", "BEEP/0",
                                             "BEEP/0"}));
  // The STRING copies are released after each call; numbers stay.
  const TPrototype* put = k.ProcList().Lookup("Put");
  ASSERT_NE(put, nullptr);
  // After the call the INTEGER record still holds 2, while the STRING record has been emptied.
  EXPECT_EQ(put->Params[0].Record.IntValue, 2);
  EXPECT_EQ(put->Params[2].Record.StrValue, "");
}

TEST_F(HostProcedures, MalformedCallsFailWithTheOffendingToken) {
  Serve();
  // Without parentheses the error names the token that follows the procedure name.
  EXPECT_EQ(Run({"Print 'a';"}), "script: 文法エラーです['a']");
  // The call still runs, and only then does the missing ")" fail, with an empty token.
  EXPECT_EQ(Run({"Print('a';"}), "script: 文法エラーです[]");
  EXPECT_EQ(calls, std::vector<std::string>{"PRINT/1 S='a'"});
  calls.clear();
  // Too few arguments: the empty argument text fails before the procedure runs.
  EXPECT_EQ(Run({"Put(1);"}), "script: 文法エラーです[]");
  EXPECT_TRUE(calls.empty());
  // Surplus arguments are not read: the call runs, then the "," fails.
  EXPECT_EQ(Run({"Print('a', 'b');"}), "script: 文法エラーです[,]");
  EXPECT_EQ(calls, std::vector<std::string>{"PRINT/1 S='a'"});
  // A division by zero inside an argument comes out as an arithmetic error, not as a script error.
  EXPECT_EQ(Run({"Put(1 div 0, 1, 'a');"}), "arithmetic: ゼロによる除算");
}

TEST_F(HostProcedures, FailuresGoThroughErrorProc) {
  std::vector<std::int32_t> codes;
  k.ErrorProc = [&](std::int32_t code, std::string& message) {
    codes.push_back(code);
    message = "host error " + std::to_string(code);
  };
  // No ProcParam handler at all.
  EXPECT_EQ(Run({"x := 1;", "Print('a');", "x := 2;"}), "script: host error -1");
  // The run stops at the failed call: x keeps 1 and the third line never runs.
  EXPECT_EQ(k.VarList().Lookup("x")->IntValue, 1);
  // A handler that leaves Err_CD alone, and one that reports its own code.
  k.ProcParam = [](const std::string&, std::int32_t, const TParamList&, std::int32_t&) {};
  // Leaving err untouched still fails with -1, so the handler has to set 0 for the call to
  // succeed.
  EXPECT_EQ(Run({"Beep;"}), "script: host error -1");
  k.ProcParam = [](const std::string&, std::int32_t, const TParamList&, std::int32_t& err) { err = 5; };
  EXPECT_EQ(Run({"Beep;"}), "script: host error 5");
  // ErrorProc is called once for each failed call, with that call's code.
  EXPECT_EQ(codes, (std::vector<std::int32_t>{-1, -1, 5}));
  // Without ErrorProc the message is empty.
  k.ErrorProc = nullptr;
  EXPECT_EQ(Run({"Beep;"}), "script: ");
}

TEST_F(HostProcedures, FunctionCalledAsStatementDropsItsResult) {
  std::vector<std::string> seen;
  k.IntFuncParam = [&](const std::string& name, std::int32_t index, const TParamList& args, std::int32_t& err,
                       std::int64_t& result) {
    seen.push_back(Describe(name, index, args));
    result = args[0].Record.IntValue * 2;
    err = 0;
  };
  // The statement form still calls IntFuncParam; its result of 42 is thrown away.
  EXPECT_EQ(Run({"Twice(21);", "x := Twice(4);"}), "no error");
  EXPECT_EQ(seen, (std::vector<std::string>{"TWICE/3 X=21", "TWICE/3 X=4"}));
  // Twice(4) gives 4 * 2 = 8.
  EXPECT_EQ(k.VarList().Lookup("x")->IntValue, 8);
}

// A handler may add host variables while the call runs; the call and the run go on.
TEST_F(HostProcedures, HandlerMayAddVariables) {
  int added = 0;
  k.ProcParam = [&](const std::string&, std::int32_t, const TParamList&, std::int32_t& err) {
    // Each call adds 50 variables, so the two Beep calls create v0 through v99.
    for (int i = 0; i < 50; ++i) k.AddIntVar("v" + std::to_string(added++), false, 1);
    err = 0;
  };
  EXPECT_EQ(Run({"Beep; x := 5; Beep; x := x + v49 + v99;"}), "no error");
  // x is 5 + v49 (1) + v99 (1), which gives 7.
  EXPECT_EQ(k.VarList().Lookup("x")->IntValue, 7);
}

class RecordingClock : public tavrel::platform::Clock {
 public:
  // Each requested duration is recorded instead of waited for.
  void Sleep(std::uint32_t ms) override { sleeps.push_back(ms); }
  std::uint32_t TickCount() override { return 0; }
  std::vector<std::uint32_t> sleeps;
};

TEST(SleepProcedure, TakesTheLow32BitsAsUnsignedMilliseconds) {
  RecordingClock clock;
  TKorvoServices services;
  services.Clock = &clock;
  TKorvo k(services);
  k.RunStatements("Sleep(10) ; sleep(-1) ; SLEEP(4294967306) ; Sleep('7')");
  // -1 wraps to 4294967295, and 4294967306 is 2^32 + 10, which leaves 10. The text '7' is read as
  // 7.
  EXPECT_EQ(clock.sleeps, (std::vector<std::uint32_t>{10, 4294967295u, 10, 7}));
}

TEST(SleepProcedure, WithoutClockSleepsForReal) {
  TKorvo k;
  const auto started = std::chrono::steady_clock::now();
  k.RunStatements("Sleep(20)");
  // With no Clock in the services the engine really waits, for at least the requested 20 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace korvo
