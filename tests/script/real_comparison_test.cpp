#include <gtest/gtest.h>

#include <string>

#include "script/korvo.h"
#include "tests/script/expression_table.h"

// Reals are IEEE doubles on every target: a value compared or rounded straight after it was computed is the
// same as the stored value. Each row gives something else where intermediate results keep more precision
// (the x87's 80-bit registers on 32-bit x86 without SSE2 arithmetic).
namespace korvo {
namespace {

using testing_support::ErrorCase;
using StrCase = testing_support::ExpressionCase<std::string>;

class RealComparisons : public testing_support::ValueTable<std::string> {};

TEST_P(RealComparisons, AreThoseOfDoubles) { Check(); }

INSTANTIATE_TEST_SUITE_P(
    Cases, RealComparisons,
    testing::Values(StrCase{"FloatToStr(1 / 3 = 1 / 3)", "-1"}, StrCase{"FloatToStr(2 / 3 = 2 / 3)", "-1"},
                    StrCase{"FloatToStr(1 / 3 <> 1 / 3)", "0"}, StrCase{"FloatToStr(1 / 3 >= 1 / 3)", "-1"},
                    StrCase{"FloatToStr(1 / 3 < 1 / 3)", "0"}, StrCase{"FloatToStr(1 / 3 * 3 = 1)", "-1"},
                    StrCase{"FloatToStr(1 - 1E-17 = 1)", "-1"}, StrCase{"FloatToStr(1 - 1E-17 < 1)", "0"},
                    StrCase{"FloatToStr(1 + 1.1102230246251565E-16 = 1)", "-1"},
                    StrCase{"FloatToStr(1E16 + 1 - 1E16)", "0"}, StrCase{"IntToStr(Trunc(1E16 + 1 - 1E16))", "0"},
                    StrCase{"IntToStr(Round((1E16 + 3 - 1E16) / 2))", "2"},
                    StrCase{"FloatToStr(Frac(1E16 + 0.5))", "0"}, StrCase{"FloatToStr(0.1 + 0.2 = 0.3)", "0"}),
    testing_support::ByText<std::string>());

// An intermediate result beyond the double range is an overflow, even where a wider register could hold it.
class RealRangeErrors : public testing_support::ErrorTable<double> {};

TEST_P(RealRangeErrors, Raise) { Check(); }

INSTANTIATE_TEST_SUITE_P(Cases, RealRangeErrors,
                         testing::Values(ErrorCase{"1E308 * 10 / 10", "arithmetic: 浮動小数点数のオーバーフロー"},
                                         ErrorCase{"(1E308 + 1E308) / 4", "arithmetic: 浮動小数点数のオーバーフロー"}),
                         testing_support::ByText<std::string>());

}  // namespace
}  // namespace korvo
