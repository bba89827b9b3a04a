/*
 * Drives the integer evaluator through tables of expressions with their results or error texts. It
 * checks that deep nesting ends in the script's own depth error and leaves the component usable.
 * It also tests TextToInt, the text-to-integer rule that integer literals and string operands
 * follow. The value and error suites each get a fresh TKorvo from the shared table fixtures, with
 * host variables added in their constructors before Check runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "script/korvo.h"
#include "tests/script/expression_table.h"
#include "tests/script/script_errors.h"

namespace korvo {
namespace {

using testing_support::ErrorCase;
using testing_support::ErrorOf;
using IntCase = testing_support::ExpressionCase<std::int64_t>;

class IntegerValues : public testing_support::ValueTable<std::int64_t> {
 protected:
  // The value rows read these host variables: with i=5 and b=3, "i and (not b)" is 5 and -4,
  // giving 4, and "not i and b" is -6 and 3, giving 2.
  IntegerValues() {
    k.AddIntVar("i", false, 5);
    k.AddIntVar("a", false, 6);
    k.AddIntVar("b", false, 3);
  }
};

TEST_P(IntegerValues, Evaluate) { Check(); }

// Truth values are -1 and 0, and not is bitwise (not 5 gives -6). Comparisons chain left to right,
// so 3 > 2 > 1 is -1 > 1, giving 0. div and mod truncate toward zero, so -7 div 2 is -3 and -7 mod
// 2 is -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerValues,
    testing::Values(
        // precedence and division
        IntCase{"2 + 3 * 4", 14}, IntCase{"(2 + 3) * 4", 20}, IntCase{"7 div 2", 3}, IntCase{"-7 div 2", -3},
        IntCase{"-7 mod 2", -1}, IntCase{"7 mod -2", 1}, IntCase{"-2 * 3", -6}, IntCase{"- - 4", 4},
        IntCase{"8 div -2 div 2", -8}, IntCase{"-16 shr 2", -4}, IntCase{"((1 + 2) * 3)", 9}, IntCase{"(-1)", -1},
        // comparisons and truth values
        IntCase{"1 = 1", -1}, IntCase{"1 = 2", 0}, IntCase{"3 > 2 > 1", 0}, IntCase{"1 <> 2", -1},
        IntCase{"2 <= 2", -1}, IntCase{"3 >= 4", 0}, IntCase{"1 < 2", -1}, IntCase{"not 0", -1}, IntCase{"not 5", -6},
        IntCase{"NOT 1", -2}, IntCase{"True and False", 0}, IntCase{"5 and 3", 1}, IntCase{"5 Or 3", 7},
        IntCase{"5 xor 3", 6}, IntCase{"i and (not b)", 4}, IntCase{"not i and b", 2},
        // shifts: low byte of the count
        IntCase{"1 shl 62", 4611686018427387904}, IntCase{"1 shl 63", INT64_MIN}, IntCase{"1 shl 64", 0},
        IntCase{"1 shl 127", 0}, IntCase{"1 shl 128", 1}, IntCase{"1 shl 160", 1}, IntCase{"1 shl 256", 1},
        IntCase{"1 shl 257", 2}, IntCase{"(-1) shr 63", 1}, IntCase{"-1 shr 63", 0}, IntCase{"(-1) shr 60", 15},
        IntCase{"1 shl -1", 2147483648},
        // wrapping
        IntCase{"9223372036854775807 + 1", INT64_MIN}, IntCase{"-9223372036854775807 - 2", INT64_MAX},
        IntCase{"4294967296 * 4294967296", 0}, IntCase{"(-9223372036854775807 - 1) div -1", INT64_MIN},
        IntCase{"(-9223372036854775807 - 1) mod -1", 0}, IntCase{"-(-9223372036854775807 - 1)", INT64_MIN},
        // literals: text-to-integer rule with the default 0
        IntCase{"$FF", 255}, IntCase{"$FFFFFFFFFFFFFFFF", -1}, IntCase{"$10000000000000000", 0},
        IntCase{"9223372036854775808", 0}, IntCase{"$", 0},
        // variables, trailing tokens ignored
        IntCase{"i * 2", 10}, IntCase{"a div b", 2}, IntCase{"1 2", 1}, IntCase{"i )", 5}, IntCase{"1)", 1},
        IntCase{std::string("1\0 + 2", 6), 1},
        // the first token picks the family
        IntCase{"'5' + '0'", 50}, IntCase{"'abc'", -1}, IntCase{"''", -1}, IntCase{"'-0'", 0}, IntCase{"2.9", 2},
        IntCase{"0.0 - 2.9", -2}, IntCase{"(0.0 - 2.9)", -2}, IntCase{"2.5 + 1", 3}, IntCase{"1.5 < 2", -1},
        IntCase{"$10 + 1", 17}, IntCase{"('7') + 1", 8}, IntCase{"(2.5 * 2) + 1", 6}, IntCase{"'abc' = 'abc'", -1},
        IntCase{"IntToStr(5)", 5}, IntCase{"Length(IntToStr(5))", 1}),
    testing_support::ByText<std::int64_t>());

class IntegerErrors : public testing_support::ErrorTable<std::int64_t> {
 protected:
  // With a=1 and b=0 here, the rows show that not is accepted only where an operand starts; after
  // and it is reported by name, like the undefined Foo.
  IntegerErrors() {
    k.AddIntVar("a", false, 1);
    k.AddIntVar("b", false, 0);
  }
};

TEST_P(IntegerErrors, Raise) { Check(); }

// A leading minus or integer operand fixes the integer family, so a real or string literal later
// is a syntax error naming that token ("-2.9", "1 + 2.5"), while "0.0 - 2.9" among the value rows
// is read as real and truncated. A real result outside the 64-bit range, as 1e19, fails with an
// arithmetic error instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerErrors,
    testing::Values(ErrorCase{"1 div 0", "arithmetic: ゼロによる除算"},
                    ErrorCase{"1 mod 0", "arithmetic: ゼロによる除算"},
                    ErrorCase{"a and not b", "script: 変数または関数は定義されていません[not]"},
                    ErrorCase{"()", "script: 文法エラーです[]"}, ErrorCase{"() + 1", "script: 文法エラーです[+]"},
                    ErrorCase{"(1", "script: 右括弧がありません"}, ErrorCase{"(1 2)", "script: 右括弧がありません"},
                    ErrorCase{"-2.9", "script: 文法エラーです[2.9]"},
                    ErrorCase{"(-2.9)", "script: 文法エラーです[2.9]"},
                    ErrorCase{"1 + 2.5", "script: 文法エラーです[2.5]"}, ErrorCase{"", "script: 文法エラーです[]"},
                    ErrorCase{"1 + 'x'", "script: 文法エラーです['x']"}, ErrorCase{"1 +", "script: 文法エラーです[]"},
                    ErrorCase{"1 + IntToStr(5)", "script: 関数の戻り値の型が違います[IntToStr]"},
                    ErrorCase{"Foo + 1", "script: 変数または関数は定義されていません[Foo]"},
                    ErrorCase{"1 + Sleep", "script: 変数または関数は定義されていません[Sleep]"},
                    ErrorCase{"1 + Nil", "script: 変数の型が違います[Nil]"},
                    ErrorCase{"1e300 * 1e300", "arithmetic: 浮動小数点数のオーバーフロー"},
                    ErrorCase{"1e19", "arithmetic: 不正な浮動小数点数演算命令"},
                    ErrorCase{"(0.0 - 1e19)", "arithmetic: 不正な浮動小数点数演算命令"},
                    ErrorCase{"\xE3\x81\x82", "script: 文法エラーです[\xE3]"}),
    testing_support::ByText<std::string>());

// Deep nesting must end in the script error, not in a stack overflow.
TEST(IntegerNesting, DeepInputEndsWithTooDeep) {
  TKorvo k;
  // Built the way ErrorOf reports it: the "script: " prefix before the catalogue text for TooDeep.
  const std::string too_deep = "script: " + std::string(tavrel::messages::MessageText(MessageId::TooDeep));
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger(std::string(100000, '(')); }), too_deep);
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger(std::string(100000, '-') + "1"); }), too_deep);
  std::string calls;
  // 5000 copies give 10000 nested calls with no closing parentheses; the expected error is still
  // the depth one, not a missing parenthesis.
  for (int i = 0; i < 5000; ++i) calls += "Length(IntToStr(";
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger(calls); }), too_deep);
  // The component stays usable and moderate nesting works.
  EXPECT_EQ(k.EvalInteger(std::string(50, '(') + "7" + std::string(50, ')')), 7);
  // 51 minus signs are an odd count, so the sign flips once overall and the result is -7.
  EXPECT_EQ(k.EvalInteger(std::string(51, '-') + "7"), -7);
}

struct TextCase {
  std::string text;
  std::int64_t fallback;
  std::int64_t value;
};

class TextToInteger : public testing::TestWithParam<TextCase> {};

TEST_P(TextToInteger, Reads) {
  EXPECT_EQ(TextToInt(GetParam().text, GetParam().fallback), GetParam().value) << GetParam().text;
}

// Leading spaces are skipped, but a trailing space or a tab fails. Hex takes $ or 0x and may fill
// all 64 bits, so $FFFFFFFFFFFFFFFF is -1 while $1FFFFFFFFFFFFFFFF falls back. Leading zeros do
// not count toward the range, and a NUL after the digits makes the text fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToInteger,
    testing::Values(TextCase{"-1", -1, -1}, TextCase{"0", -1, 0}, TextCase{"0x1F", -1, 31}, TextCase{"0X1f", -1, 31},
                    TextCase{"$1F", 0, 31}, TextCase{"-$10", 0, -16}, TextCase{"+7", 0, 7}, TextCase{"abc", -1, -1},
                    TextCase{"", -1, -1}, TextCase{"  12", -1, 12}, TextCase{"12 ", -1, -1}, TextCase{"\t12", -1, -1},
                    TextCase{"-", 5, 5}, TextCase{"$", 5, 5}, TextCase{"0x", 5, 5}, TextCase{"1 2", 5, 5},
                    TextCase{"9223372036854775807", 0, INT64_MAX}, TextCase{"-9223372036854775808", 0, INT64_MIN},
                    TextCase{"9223372036854775808", 3, 3}, TextCase{"-9223372036854775809", 3, 3},
                    TextCase{"99999999999999999999999", 3, 3}, TextCase{"$FFFFFFFFFFFFFFFF", 0, -1},
                    TextCase{"$0000FFFFFFFFFFFFFFFF", 0, -1}, TextCase{"$1FFFFFFFFFFFFFFFF", 3, 3},
                    TextCase{"-$8000000000000000", 0, INT64_MIN}, TextCase{std::string("1\0", 2), 4, 4},
                    TextCase{"12x", 0, 0}, TextCase{"999999999999999999", 0, 999999999999999999},
                    TextCase{"000000000000000012", 0, 12}, TextCase{"1000000000000000000", 0, 1000000000000000000},
                    TextCase{"00000000000000000009223372036854775807", 0, INT64_MAX}),
    tavrel::test_names::ByRowAnd<&TextCase::text>());

}  // namespace
}  // namespace korvo
