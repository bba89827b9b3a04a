/*
 * Table-driven tests of the script engine's string expressions, followed by direct checks of
 * DecodeStrLiteral. Each row gives an expression and either the text it must evaluate to or the
 * message it must raise. The rows run through the shared value and error tables from
 * expression_table.h. Each fixture registers its variables in its constructor, so they are in
 * place before a row is evaluated.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/korvo.h"
#include "tests/script/expression_table.h"

namespace korvo {
namespace {

using testing_support::ErrorCase;
using StrCase = testing_support::ExpressionCase<std::string>;

// Registers the string variables s = "abc" and t = "xyz", which rows such as "s + t" → "abcxyz"
// and "s 'd'" → "abcd" rely on.
class StringValues : public testing_support::ValueTable<std::string> {
 protected:
  StringValues() {
    k.AddStrVar("s", "abc", false);
    k.AddStrVar("t", "xyz", false);
  }
};

// One test per row of the table below.
TEST_P(StringValues, Evaluate) { Check(); }

INSTANTIATE_TEST_SUITE_P(
    Cases, StringValues,
    testing::Values(StrCase{"'It''s'", "It's"}, StrCase{"''''", "'"}, StrCase{"''", ""},
                    StrCase{"'a' + 'b' 'c'", "abc"}, StrCase{"'a'#65", "aA"}, StrCase{"#$41#$42", "AB"},
                    StrCase{"'a'#13#10'b'", "a\r\nb"}, StrCase{"#1234", "{"}, StrCase{"#$414", ""},
                    StrCase{"#$0041", std::string(1, '\x04')}, StrCase{"#256", ""}, StrCase{"#255", "\xFF"},
                    StrCase{"#0", std::string(1, '\0')}, StrCase{"'a' #0 'b'", std::string("a\0b", 3)},
                    StrCase{"'abc", "'abc"}, StrCase{"'", ""},
                    // ordinal, unsigned byte comparison
                    StrCase{"'abc' = 'abc'", "-1"}, StrCase{"'abc' < 'abd'", "-1"}, StrCase{"'ab' < 'abc'", "-1"},
                    StrCase{"'a' < 'B'", "0"}, StrCase{"'B' < 'a'", "-1"}, StrCase{"'10' < '9'", "-1"},
                    StrCase{"'a' <> 'a'", "0"}, StrCase{"'b' >= 'a'", "-1"}, StrCase{"'a' <= 'a'", "-1"},
                    StrCase{"'a' > #$E3", "0"}, StrCase{"#$E3 > 'z'", "-1"}, StrCase{"'a' = 'a' = '-1'", "-1"},
                    StrCase{"('x' + 'y')", "xy"}, StrCase{"(('x'))", "x"}, StrCase{"s + t", "abcxyz"},
                    StrCase{"s t", "abc"}, StrCase{"s 'd'", "abcd"}, StrCase{"IntToStr(5) + 'x'", "5x"},
                    StrCase{"'a' 1", "a"}, StrCase{"'\xE3\x81\x82' + '\xE3\x81\x84'", "\xE3\x81\x82\xE3\x81\x84"}),
    testing_support::ByText<std::string>());

// Registers the integer variable i, so that using it where a string is expected raises the
// variable-type error in the table.
class StringErrors : public testing_support::ErrorTable<std::string> {
 protected:
  StringErrors() { k.AddIntVar("i", false, 1); }
};

TEST_P(StringErrors, Raise) { Check(); }

INSTANTIATE_TEST_SUITE_P(
    Cases, StringErrors,
    testing::Values(ErrorCase{"'a' + 1", "script: 文法エラーです[1]"},
                    ErrorCase{"#", "convert: '' は整数ではありません"},
                    ErrorCase{"#$", "convert: '0x' は整数ではありません"}, ErrorCase{"", "script: 文法エラーです[]"},
                    ErrorCase{"'x' + #", "convert: '' は整数ではありません"},
                    ErrorCase{"'a#1", "convert: 'a#1' は整数ではありません"},
                    ErrorCase{"('a'", "script: 右括弧がありません"}, ErrorCase{")", "script: 文法エラーです[]"},
                    ErrorCase{"-'a'", "script: 文法エラーです[-]"}, ErrorCase{"i", "script: 変数の型が違います[i]"},
                    ErrorCase{"Length('a')", "script: 関数の戻り値の型が違います[Length]"},
                    ErrorCase{"y", "script: 変数または関数は定義されていません[y]"},
                    ErrorCase{std::string(100000, '('), "script: 入れ子が深すぎます"}),
    testing_support::ByText<std::string>());

// DecodeStrLiteral alone: an empty input gives an empty result, decimal and "$" hex codes both
// decode, and the error texts quote the bytes that were taken as the number.
TEST(DecodeStrLiteral, CharacterCodes) {
  EXPECT_EQ(DecodeStrLiteral(""), "");
  EXPECT_EQ(DecodeStrLiteral("#65"), "A");
  EXPECT_EQ(DecodeStrLiteral("#$7e"), "~");
  // An unclosed literal holding "#$" is read as a code from its fixed byte positions.
  EXPECT_EQ(testing_support::ErrorOf([] { DecodeStrLiteral("'x#$41"); }), "convert: '0x#$4' は整数ではありません");
  EXPECT_EQ(testing_support::ErrorOf([] { DecodeStrLiteral("'x#12"); }), "convert: 'x#1' は整数ではありません");
  // An unclosed literal holding "123#" decodes to the same character as code 123.
  EXPECT_EQ(DecodeStrLiteral("'123#"), "{");
}

}  // namespace
}  // namespace korvo
