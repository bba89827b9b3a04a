// Calls of routines from expressions and statements: the argument list, the binding of the
// arguments into the parameter records, and the host's events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "script/korvo.h"
#include "tests/case_names.h"
#include "tests/script/script_errors.h"

namespace korvo {
namespace {

using testing_support::ErrorOf;

// A host with one function per result type and an error report that names the code.
class HostCalls : public testing::Test {
 protected:
  // The four functions cover an INTEGER, a REAL and a STRING result, plus Now, which has no
  // parameters. Each gets an Index that is passed to its handler.
  HostCalls() {
    k.AddIntVar("i", false, 5);
    k.AddStrVar("s", "abcdef", false);
    k.AddStrVar("t", "xyz", false);
    k.DeclareRoutine("function Twice(X:Integer):Integer;Index 7;", false);
    k.DeclareRoutine("function Half(X:Integer):Real;Index 8;", false);
    k.DeclareRoutine("function Join(A,B:String;N:Integer):String;Index 9;", false);
    k.DeclareRoutine("function Now:Integer;Index 10;", false);
    // The message names the code, so each test can see which code a failure carried.
    k.ErrorProc = [](std::int32_t code, std::string& message) { message = "host error " + std::to_string(code); };
  }
  TKorvo k;
};

TEST_F(HostCalls, IntegerFunctionGetsItsArgumentsAndIndex) {
  std::string seen_name;
  std::int32_t seen_index = 0;
  k.IntFuncParam = [&](const std::string& name, std::int32_t index, const TParamList& args, std::int32_t& err,
                       std::int64_t& result) {
    seen_name = name;
    seen_index = index;
    // There is one record for each declared parameter, named as in the declaration.
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0].Name, "X");
    // The result starts at 0 for every call.
    EXPECT_EQ(result, 0);
    result = args[0].Record.IntValue * 2;
    err = 0;
  };
  EXPECT_EQ(k.EvalInteger("Twice(21)"), 42);
  // The handler gets the name in upper case and the declared Index.
  EXPECT_EQ(seen_name, "TWICE");
  EXPECT_EQ(seen_index, 7);
  // The text '4' is read as 4, so Twice gives 8, and 8 + 1 = 9.
  EXPECT_EQ(k.EvalInteger("twice('4') + 1"), 9) << "an INTEGER argument may be any expression type";
  // An INTEGER result used in a real expression: 4 / 8 = 0.5.
  EXPECT_EQ(k.EvalReal("Twice(2) / 8"), 0.5);
}

TEST_F(HostCalls, RealAndStringFunctions) {
  k.RealFuncParam = [](const std::string&, std::int32_t, const TParamList& args, std::int32_t& err, double& result) {
    // X is declared Integer, so its record arrives as vtInteger.
    EXPECT_EQ(args[0].Record.ParamType, vtInteger);
    result = static_cast<double>(args[0].Record.IntValue) / 2;
    err = 0;
  };
  k.StrFuncParam = [](const std::string&, std::int32_t index, const TParamList& args, std::int32_t& err,
                      std::string& result) {
    EXPECT_EQ(index, 9);
    // A STRING result starts out empty.
    EXPECT_TRUE(result.empty());
    result = args[0].Record.StrValue + "|" + args[1].Record.StrValue + "|" + std::to_string(args[2].Record.IntValue);
    err = 0;
  };
  EXPECT_EQ(k.EvalReal("Half(3)"), 1.5);
  // Half(9) is 4.5 and comes back as 4 when an INTEGER is asked for.
  EXPECT_EQ(k.EvalInteger("Half(9)"), 4);
  EXPECT_EQ(k.EvalString("Join('a' + 'b', s, 1 + 2)"), "ab|abcdef|3");
  // '#0' inside quotes is plain text. 'x'#0'y' holds a NUL, and the stored argument keeps only
  // "x".
  EXPECT_EQ(k.EvalString("Join('#0', 'x'#0'y', 1)"), "#0|x|1") << "a stored argument ends at its first NUL";
}

TEST_F(HostCalls, UnhandledOrFailedCallsReportThroughErrorProc) {
  // No IntFuncParam handler gives code -1.
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Twice(1)"); }), "script: host error -1");
  k.IntFuncParam = [](const std::string&, std::int32_t, const TParamList&, std::int32_t&, std::int64_t&) {};
  // A handler that never sets err also fails with -1.
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Twice(1)"); }), "script: host error -1");
  k.IntFuncParam = [](const std::string&, std::int32_t, const TParamList&, std::int32_t& err, std::int64_t&) {
    err = 12;
  };
  // A handler's own nonzero err is passed on to ErrorProc unchanged.
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Twice(1)"); }), "script: host error 12");
  k.ErrorProc = nullptr;
  // With ErrorProc cleared, the message after the "script: " prefix is empty.
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Twice(1)"); }), "script: ");
}

// The engine's REAL values never hold an infinity or a NaN, not even one that a host hands over.
TEST_F(HostCalls, NonFiniteHostValuesAreArithmeticErrors) {
  k.RealFuncParam = [](const std::string&, std::int32_t, const TParamList&, std::int32_t& err, double& result) {
    result = HUGE_VAL;
    err = 0;
  };
  // An infinite result from the handler is an overflow error.
  EXPECT_EQ(ErrorOf([&] { k.EvalReal("Half(1)"); }), "arithmetic: 浮動小数点数のオーバーフロー");
  // This second engine declares Nan without an Index and installs no ErrorProc.
  TKorvo r;
  r.DeclareRoutine("function Nan:Real;", false);
  r.RealFuncParam = [](const std::string&, std::int32_t, const TParamList&, std::int32_t& err, double& result) {
    result = std::nan("");
    err = 0;
  };
  // A NaN result is reported as an invalid floating-point operation.
  EXPECT_EQ(ErrorOf([&] { r.EvalReal("Nan"); }), "arithmetic: 不正な浮動小数点数演算命令");
}

TEST_F(HostCalls, FunctionWithoutParametersTakesNoParentheses) {
  k.IntFuncParam = [](const std::string&, std::int32_t, const TParamList& args, std::int32_t& err,
                      std::int64_t& result) {
    // Now declares no parameters, so the list is empty.
    EXPECT_TRUE(args.empty());
    result = 11;
    err = 0;
  };
  EXPECT_EQ(k.EvalInteger("Now + 1"), 12);
  // Now gives 11, and the "()" after it ends the expression, so "+ 1" is never added.
  EXPECT_EQ(k.EvalInteger("Now() + 1"), 11) << "the parentheses end the expression";
}

// A call nested in a later argument of a call of the same function leaves the outer arguments intact.
TEST_F(HostCalls, NestedCallOfTheSameFunctionKeepsTheOuterArguments) {
  // Copy(t, 1, 2) is "xy" with Length 2, so Copy("abcdef", 2, 1) gives "b", and the outer first
  // argument survives the inner Copy call.
  EXPECT_EQ(k.EvalString("Copy(s, Length(Copy(t, 1, 2)), 1)"), "b");
  // Copy(s, 2, 2) on "abcdef" gives "bc".
  EXPECT_EQ(k.EvalString("Copy(s, 2, Length(Copy(t, 1, 2)))"), "bc");
  // The inner call gives "abc", and Copy("abc", 2, 1) gives "b".
  EXPECT_EQ(k.EvalString("Copy(Copy(s, 1, 3), 2, 1)"), "b");
  // The arguments are "x", "ab" and Length("a") = 1; inserting "x" at position 1 of "ab" gives
  // "xab".
  EXPECT_EQ(k.EvalString("Insert(Copy(t, 1, 1), Copy(s, 1, 2), Length(Copy(s, 1, 1)))"), "xab");
  // The STRING copies are dropped once a call is over.
  for (const TParam& p : k.FuncList().Lookup("Copy")->Params) EXPECT_TRUE(p.Record.StrValue.empty());
}

struct CallCase {
  std::string text;
  std::string outcome;
};

class CallSyntax : public testing::TestWithParam<CallCase> {
 protected:
  // s holds "axb", so Pos('x', s) is 2.
  CallSyntax() { k.AddStrVar("s", "axb", false); }
  TKorvo k;
};

// outcome holds either the string result or "error: " followed by the message, so both kinds of
// row compare as text.
TEST_P(CallSyntax, Outcome) {
  std::string outcome;
  try {
    outcome = k.EvalString(GetParam().text);
  } catch (const EKorvoBase& e) {
    outcome = std::string("error: ") + e.what();
  }
  EXPECT_EQ(outcome, GetParam().outcome) << GetParam().text;
}

// A surplus argument fails at its ",", and a missing argument or ")" fails with an empty token. A
// ")" inside a literal does not close the list. IntToStr reads 2.9 as 2 and 'x' as -1. Length(12)
// fails naming 12, and the extra 2 in "1 2" is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, CallSyntax,
                         testing::Values(CallCase{"Copy('abcdef', 2, 3)", "bcd"}, CallCase{"copy('abcdef',2,3)", "bcd"},
                                         CallCase{"Copy('abcdef', 2, 3, 4)", "error: 文法エラーです[,]"},
                                         CallCase{"Copy 'abc'", "error: 文法エラーです['abc']"},
                                         CallCase{"Copy('abc', 1)", "error: 文法エラーです[]"},
                                         CallCase{"Copy('abc', 1", "error: 文法エラーです[]"},
                                         CallCase{"Copy('abc', 1, 2", "error: 文法エラーです[]"},
                                         CallCase{"Copy(s, Pos('x', s), 1)", "x"},
                                         CallCase{"IntToStr(Pos(',', 'a,b'))", "2"}, CallCase{"IntToStr('12')", "12"},
                                         CallCase{"IntToStr(2.9)", "2"}, CallCase{"IntToStr('x')", "-1"},
                                         CallCase{"IntToStr(Length(12))", "error: 文法エラーです[12]"},
                                         CallCase{"IntToStr((1 + 2) * 3)", "9"}, CallCase{"Copy(s, (1), ((2)))", "ax"},
                                         CallCase{"Copy('a)b', 1, 9)", "a)b"}, CallCase{"UpperCase(')' + '(')", ")("},
                                         CallCase{"IntToStr(Length('abc') + 1)", "4"},
                                         CallCase{"Copy(s, 1 2, 1)", "a"}),
                         tavrel::test_names::ByRowAnd<&CallCase::text>());

// One ProcParam call as the handler saw it: name, index and every argument by its type.
std::string Describe(const std::string& name, std::int32_t index, const TParamList& args) {
  // Each record is printed by its ParamType: an INTEGER as a number, a REAL through FloatToStr,
  // and anything else quoted.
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
    // Beep has no Index and is reported with 0, and Twice is declared as a function in the same
    // list.
    k.DeclarePrototype() = {"procedure Print(S:String);Index 1;", "procedure Put(A:Integer;R:Real;S:String);Index 7;",
                            "procedure Beep;", "function Twice(X:Integer):Integer;Index 3;"};
    k.AddStrVar("s", "hello", false);
    k.AddIntVar("x", false, 0);
  }
  // Runs script lines; returns the error or "no error".
  std::string Run(std::vector<std::string> lines) {
    // The source is replaced on each call, so every Run executes only the lines it is given.
    k.Source() = std::move(lines);
    return ErrorOf([&] { k.Execute(); });
  }
  void Serve() {
    // Each call is recorded in order and reported as a success by setting err to 0.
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
  EXPECT_EQ(
      Run({"Print('a' + 'b');", "print(Copy(s, 1, 2));", "PUT(1 + 1, 2.5 * 2, 'x' + #0 + 'y');", "Beep;", "Beep();"}),
      "no error");
  // 'x' + #0 + 'y' arrives as 'x' because the argument ends at its first NUL. Names arrive in
  // upper case.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"PRINT/1 S='ab'", "PRINT/1 S='he'", "PUT/7 A=2 R=5 S='x'", "BEEP/0", "BEEP/0"}));
  // The STRING copies are released after each call; numbers stay.
  const TPrototype* put = k.ProcList().Lookup("Put");
  ASSERT_NE(put, nullptr);
  // The number stays in its record after the call; the string is emptied.
  EXPECT_EQ(put->Params[0].Record.IntValue, 2);
  EXPECT_EQ(put->Params[2].Record.StrValue, "");
}

TEST_F(HostProcedures, MalformedCallsFailWithTheOffendingToken) {
  Serve();
  EXPECT_EQ(Run({"Print 'a';"}), "script: 文法エラーです['a']");
  // The handler runs before the missing ")" is found, so calls holds one entry afterwards.
  EXPECT_EQ(Run({"Print('a';"}), "script: 文法エラーです[]");
  EXPECT_EQ(calls, std::vector<std::string>{"PRINT/1 S='a'"});
  calls.clear();
  // Too few arguments: the empty argument text fails before the procedure runs.
  EXPECT_EQ(Run({"Put(1);"}), "script: 文法エラーです[]");
  EXPECT_TRUE(calls.empty());
  // Surplus arguments are not read: the call runs, then the "," fails.
  EXPECT_EQ(Run({"Print('a', 'b');"}), "script: 文法エラーです[,]");
  EXPECT_EQ(calls, std::vector<std::string>{"PRINT/1 S='a'"});
  // A zero divisor inside an argument fails as an arithmetic error.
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
  // The failure stops the run, so x := 2 is never reached.
  EXPECT_EQ(k.VarList().Lookup("x")->IntValue, 1);
  // A handler that leaves Err_CD alone, and one that reports its own code.
  k.ProcParam = [](const std::string&, std::int32_t, const TParamList&, std::int32_t&) {};
  // err left untouched fails with -1.
  EXPECT_EQ(Run({"Beep;"}), "script: host error -1");
  k.ProcParam = [](const std::string&, std::int32_t, const TParamList&, std::int32_t& err) { err = 5; };
  EXPECT_EQ(Run({"Beep;"}), "script: host error 5");
  // One ErrorProc call for each failure, with that failure's code.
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
  // The first Twice call's result of 42 is discarded; only the assignment keeps a value.
  EXPECT_EQ(Run({"Twice(21);", "x := Twice(4);"}), "no error");
  EXPECT_EQ(seen, (std::vector<std::string>{"TWICE/3 X=21", "TWICE/3 X=4"}));
  // x is 4 * 2 = 8.
  EXPECT_EQ(k.VarList().Lookup("x")->IntValue, 8);
}

// A handler may add host variables while the call runs; the call and the run go on.
TEST_F(HostProcedures, HandlerMayAddVariables) {
  int added = 0;
  k.ProcParam = [&](const std::string&, std::int32_t, const TParamList&, std::int32_t& err) {
    // Two calls at 50 each define v0 through v99.
    for (int i = 0; i < 50; ++i) k.AddIntVar("v" + std::to_string(added++), false, 1);
    err = 0;
  };
  EXPECT_EQ(Run({"Beep; x := 5; Beep; x := x + v49 + v99;"}), "no error");
  // x is 5 + 1 + 1 = 7.
  EXPECT_EQ(k.VarList().Lookup("x")->IntValue, 7);
}

}  // namespace
}  // namespace korvo
