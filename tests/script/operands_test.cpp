#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "script/korvo.h"
#include "tests/script/script_errors.h"

namespace korvo {
namespace {

using testing_support::ErrorOf;

// A host with one function per result type, one object per type and an error report that names the code.
class HostCalls : public testing::Test {
 protected:
  HostCalls() {
    k.AddIntVar("i", false, 5);
    k.AddStrVar("s", "abcdef", false);
    k.AddStrVar("t", "xyz", false);
    k.AddIntVarEx("Tick", true, 7, true, 3);
    k.AddStrVarEx("Title", "stored", true, true, 4);
    k.DeclareRoutine("function Twice(X:Integer):Integer;Index 7;", false);
    k.DeclareRoutine("function Half(X:Integer):Real;Index 8;", false);
    k.DeclareRoutine("function Join(A,B:String;N:Integer):String;Index 9;", false);
    k.DeclareRoutine("function Now:Integer;Index 10;", false);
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
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0].Name, "X");
    EXPECT_EQ(result, 0);
    result = args[0].Record.IntValue * 2;
    err = 0;
  };
  EXPECT_EQ(k.EvalInteger("Twice(21)"), 42);
  EXPECT_EQ(seen_name, "TWICE");
  EXPECT_EQ(seen_index, 7);
  EXPECT_EQ(k.EvalInteger("twice('4') + 1"), 9) << "an INTEGER argument may be any expression type";
  EXPECT_EQ(k.EvalReal("Twice(2) / 8"), 0.5);
}

TEST_F(HostCalls, RealAndStringFunctions) {
  k.RealFuncParam = [](const std::string&, std::int32_t, const TParamList& args, std::int32_t& err, double& result) {
    EXPECT_EQ(args[0].Record.ParamType, vtInteger);
    result = static_cast<double>(args[0].Record.IntValue) / 2;
    err = 0;
  };
  k.StrFuncParam = [](const std::string&, std::int32_t index, const TParamList& args, std::int32_t& err,
                      std::string& result) {
    EXPECT_EQ(index, 9);
    EXPECT_TRUE(result.empty());
    result = args[0].Record.StrValue + "|" + args[1].Record.StrValue + "|" + std::to_string(args[2].Record.IntValue);
    err = 0;
  };
  EXPECT_EQ(k.EvalReal("Half(3)"), 1.5);
  EXPECT_EQ(k.EvalInteger("Half(9)"), 4);
  EXPECT_EQ(k.EvalString("Join('a' + 'b', s, 1 + 2)"), "ab|abcdef|3");
  EXPECT_EQ(k.EvalString("Join('#0', 'x'#0'y', 1)"), "#0|x|1") << "a stored argument ends at its first NUL";
}

TEST_F(HostCalls, UnhandledOrFailedCallsReportThroughErrorProc) {
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Twice(1)"); }), "script: host error -1");
  k.IntFuncParam = [](const std::string&, std::int32_t, const TParamList&, std::int32_t&, std::int64_t&) {};
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Twice(1)"); }), "script: host error -1");
  k.IntFuncParam = [](const std::string&, std::int32_t, const TParamList&, std::int32_t& err, std::int64_t&) {
    err = 12;
  };
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Twice(1)"); }), "script: host error 12");
  k.ErrorProc = nullptr;
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Twice(1)"); }), "script: ");
}

TEST_F(HostCalls, ObjectsAreReadThroughTheirEvents) {
  std::vector<std::string> reads;
  k.IntObjParam = [&](const std::string& name, std::int32_t index, std::uint8_t mode, std::int32_t& err,
                      std::int64_t& value) {
    reads.push_back(name + ":" + std::to_string(index) + ":" + std::to_string(mode) + ":" + std::to_string(value));
    value = 99;
    err = 0;
  };
  k.StrObjParam = [&](const std::string& name, std::int32_t, std::uint8_t, std::int32_t& err, std::string& value) {
    reads.push_back(name + ":" + value);
    value = "live";
    err = 0;
  };
  EXPECT_EQ(k.EvalInteger("tick + 1"), 100);
  EXPECT_EQ(k.EvalReal("Tick / 2"), 49.5);
  EXPECT_EQ(k.EvalString("Title + '!'"), "live!");
  EXPECT_EQ(reads, (std::vector<std::string>{"Tick:3:0:7", "Tick:3:0:7", "Title:stored"}));
  EXPECT_EQ(k.VarList().Lookup("Tick")->IntValue, 7) << "a read does not store the host's value";
  EXPECT_EQ(k.GetStrVar("Title"), "stored");
}

// The engine's REAL values never hold an infinity or a NaN, not even one that a host hands over.
TEST_F(HostCalls, NonFiniteHostValuesAreArithmeticErrors) {
  k.RealFuncParam = [](const std::string&, std::int32_t, const TParamList&, std::int32_t& err, double& result) {
    result = HUGE_VAL;
    err = 0;
  };
  EXPECT_EQ(ErrorOf([&] { k.EvalReal("Half(1)"); }), "arithmetic: 浮動小数点数のオーバーフロー");
  TKorvo r;
  r.DeclareRoutine("function Nan:Real;", false);
  r.RealFuncParam = [](const std::string&, std::int32_t, const TParamList&, std::int32_t& err, double& result) {
    result = std::nan("");
    err = 0;
  };
  EXPECT_EQ(ErrorOf([&] { r.EvalReal("Nan"); }), "arithmetic: 不正な浮動小数点数演算命令");
}

TEST_F(HostCalls, ObjectWithoutHandlerEndsInHostError) {
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Tick"); }), "script: host error -1");
  EXPECT_EQ(ErrorOf([&] { k.EvalString("Title"); }), "script: host error -1");
}

TEST_F(HostCalls, FunctionWithoutParametersTakesNoParentheses) {
  k.IntFuncParam = [](const std::string&, std::int32_t, const TParamList& args, std::int32_t& err,
                      std::int64_t& result) {
    EXPECT_TRUE(args.empty());
    result = 11;
    err = 0;
  };
  EXPECT_EQ(k.EvalInteger("Now + 1"), 12);
  EXPECT_EQ(k.EvalInteger("Now() + 1"), 11) << "the parentheses end the expression";
}

// A call nested in a later argument of a call of the same function leaves the outer arguments intact.
TEST_F(HostCalls, NestedCallOfTheSameFunctionKeepsTheOuterArguments) {
  EXPECT_EQ(k.EvalString("Copy(s, Length(Copy(t, 1, 2)), 1)"), "b");
  EXPECT_EQ(k.EvalString("Copy(s, 2, Length(Copy(t, 1, 2)))"), "bc");
  EXPECT_EQ(k.EvalString("Copy(Copy(s, 1, 3), 2, 1)"), "b");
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
  CallSyntax() { k.AddStrVar("s", "axb", false); }
  TKorvo k;
};

TEST_P(CallSyntax, Outcome) {
  std::string outcome;
  try {
    outcome = k.EvalString(GetParam().text);
  } catch (const EKorvoBase& e) {
    outcome = std::string("error: ") + e.what();
  }
  EXPECT_EQ(outcome, GetParam().outcome) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallSyntax,
    testing::Values(CallCase{"Copy('abcdef', 2, 3)", "bcd"}, CallCase{"copy('abcdef',2,3)", "bcd"},
                    CallCase{"Copy('abcdef', 2, 3, 4)", "error: 文法エラーです[,]"},
                    CallCase{"Copy 'abc'", "error: 文法エラーです['abc']"},
                    CallCase{"Copy('abc', 1)", "error: 文法エラーです[]"},
                    CallCase{"Copy('abc', 1", "error: 文法エラーです[]"},
                    CallCase{"Copy('abc', 1, 2", "error: 文法エラーです[]"},
                    CallCase{"Copy(s, Pos('x', s), 1)", "x"}, CallCase{"IntToStr(Pos(',', 'a,b'))", "2"},
                    CallCase{"IntToStr('12')", "12"}, CallCase{"IntToStr(2.9)", "2"}, CallCase{"IntToStr('x')", "-1"},
                    CallCase{"IntToStr(Length(12))", "error: 文法エラーです[12]"},
                    CallCase{"IntToStr((1 + 2) * 3)", "9"}, CallCase{"Copy(s, (1), ((2)))", "ax"},
                    CallCase{"Copy('a)b', 1, 9)", "a)b"}, CallCase{"UpperCase(')' + '(')", ")("},
                    CallCase{"IntToStr(Length('abc') + 1)", "4"}, CallCase{"Copy(s, 1 2, 1)", "a"}));

}  // namespace
}  // namespace korvo
