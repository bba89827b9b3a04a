/*
 * EvalReal is tested against a table of expressions, along with the arithmetic and script errors
 * it raises. TextToReal is tested on its own rule for reading text as a real, including that the
 * host's numeric locale does not change the decimal point. Each RealValues and RealErrors row runs
 * through Check from the shared expression tables. The RealValues fixture adds the variables i and
 * big before the row runs.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "script/korvo.h"
#include "tests/case_names.h"
#include "tests/script/expression_table.h"
#include "tests/script/script_errors.h"

namespace korvo {
namespace {

using testing_support::ErrorCase;
using RealCase = testing_support::ExpressionCase<double>;

class RealValues : public testing_support::ValueTable<double> {
 protected:
  RealValues() {
    k.AddIntVar("i", false, 5);
    // The value is 2^53 + 1, which no double holds; the "big" row expects the nearest double,
    // 2^53.
    k.AddIntVar("big", false, 9007199254740993);
  }
};

TEST_P(RealValues, Evaluate) { Check(); }

// An exponent with no digits reads as none: "7e" gives 7. A true comparison gives -1 and a false
// one 0. Quoted text inside parentheses is read as a number, with surrounding blanks allowed, and
// text that is no number reads as 0. A token left after a complete expression is ignored: "1 2"
// gives 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealValues,
    testing::Values(RealCase{"1 / 4", 0.25}, RealCase{"7 / 2", 3.5}, RealCase{"-2 * 3", -6.0},
                    RealCase{"2E3 + 1", 2001.0}, RealCase{"1.e5", 100000.0}, RealCase{"7e", 7.0},
                    RealCase{"12e+", 12.0}, RealCase{"$10 + 1", 1.0}, RealCase{"1.5 < 2", -1.0},
                    RealCase{"2 = 2.0", -1.0}, RealCase{"0.1 + 0.2 = 0.3", 0.0}, RealCase{"(1 + 2) * 1.5", 4.5},
                    RealCase{"('2.5') * 2", 5.0}, RealCase{"('x') * 2", 0.0}, RealCase{"(' 2.5 ') * 2", 5.0},
                    RealCase{"1.5 div 2", 1.5}, RealCase{"i / 2", 2.5}, RealCase{"- - 1.5", 1.5},
                    RealCase{"-1.5 * 2 + 1", -2.0}, RealCase{"1e-320 / 10", 1e-320 / 10}, RealCase{"1e-400", 0.0},
                    RealCase{"1e400", 0.0}, RealCase{"big", 9007199254740992.0}, RealCase{"(7 div 2) * 1.0", 3.0},
                    RealCase{"Length('abc') / 2", 1.5}, RealCase{"Frac(2.75)", 0.75}, RealCase{"1 2", 1.0}),
    testing_support::ByText<double>());

class RealErrors : public testing_support::ErrorTable<double> {};

TEST_P(RealErrors, Raise) { Check(); }

// A bare string literal is a syntax error here, although "('2.5') * 2" gives 5 above. A function
// with a STRING result is rejected by name.
INSTANTIATE_TEST_SUITE_P(Cases, RealErrors,
                         testing::Values(ErrorCase{"1 / 0", "arithmetic: 0 による浮動小数点数除算"},
                                         ErrorCase{"-1 / 0.0", "arithmetic: 0 による浮動小数点数除算"},
                                         ErrorCase{"0 / 0", "arithmetic: 不正な浮動小数点数演算命令"},
                                         ErrorCase{"1E308 * 10", "arithmetic: 浮動小数点数のオーバーフロー"},
                                         ErrorCase{"1E308 + 1E308", "arithmetic: 浮動小数点数のオーバーフロー"},
                                         ErrorCase{"0 - 1E308 - 1E308", "arithmetic: 浮動小数点数のオーバーフロー"},
                                         ErrorCase{"1E308 / 1E-308", "arithmetic: 浮動小数点数のオーバーフロー"},
                                         ErrorCase{"(1.5 div 2)", "script: 右括弧がありません"},
                                         ErrorCase{"'1.5'", "script: 文法エラーです['1.5']"},
                                         ErrorCase{"", "script: 文法エラーです[]"},
                                         ErrorCase{")", "script: 文法エラーです[]"},
                                         ErrorCase{"Nil", "script: 変数の型が違います[Nil]"},
                                         ErrorCase{"IntToStr(1)", "script: 関数の戻り値の型が違います[IntToStr]"},
                                         ErrorCase{"x + 1", "script: 変数または関数は定義されていません[x]"}),
                         testing_support::ByText<std::string>());

// ok is TextToReal's expected return, and value is checked only when ok is true.
struct TextCase {
  std::string text;
  bool ok;
  double value;
};

class TextToRealRule : public testing::TestWithParam<TextCase> {};

TEST_P(TextToRealRule, Reads) {
  // Starting at -99 shows whether a successful read actually wrote the value.
  double v = -99.0;
  EXPECT_EQ(TextToReal(GetParam().text, v), GetParam().ok) << GetParam().text;
  if (GetParam().ok) {
    EXPECT_EQ(v, GetParam().value) << GetParam().text;
  }
}

// Blanks around the number are accepted but a leading tab is not. "." reads as 0 and "1e" as 1.
// 1e309 fails as out of range, while 1e-400 reads as 0.
INSTANTIATE_TEST_SUITE_P(Cases, TextToRealRule,
                         testing::Values(TextCase{"1.5", true, 1.5}, TextCase{"  -2.5e1  ", true, -25.0},
                                         TextCase{"+.5", true, 0.5}, TextCase{"5.", true, 5.0},
                                         TextCase{".", true, 0.0}, TextCase{"1e", true, 1.0},
                                         TextCase{"1E-", true, 1.0}, TextCase{"0.1", true, 0.1}, TextCase{"", false, 0},
                                         TextCase{"-", false, 0}, TextCase{"e5", false, 0}, TextCase{"1,5", false, 0},
                                         TextCase{"1.5x", false, 0}, TextCase{"\t1", false, 0},
                                         TextCase{"$10", false, 0}, TextCase{"inf", false, 0},
                                         TextCase{"nan", false, 0}, TextCase{"0x10", false, 0},
                                         TextCase{"1e309", false, 0}, TextCase{"-1e309", false, 0},
                                         TextCase{"1e-400", true, 0.0}, TextCase{"1 5", false, 0}),
                         tavrel::test_names::ByRowAnd<&TextCase::text>());

// The decimal point stays "." whatever numeric locale the host has chosen.
TEST(TextToRealRule, IgnoresTheHostsNumericLocale) {
  // The current LC_NUMERIC name is saved so that it can be restored at the end. EXPECT failures do
  // not return early, so the restore always runs.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  // Both locales use a comma as the decimal separator. If neither is installed the locale is left
  // as it was.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  double v = 0;
  EXPECT_TRUE(TextToReal("2.5", v));
  EXPECT_EQ(v, 2.5);
  EXPECT_EQ(FloatToStr(2.5), "2.5");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace korvo
