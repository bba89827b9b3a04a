/*
 * Checks FloatToStr against a table of doubles, each row paired with the exact text it must
 * produce; every row is one parameterized case, named by its expected text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "script/korvo.h"
#include "tests/case_names.h"

namespace korvo {
namespace {

struct FloatCase {
  double value;
  std::string text;
};

class FloatToStrFormat : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatToStrFormat, Writes) { EXPECT_EQ(FloatToStr(GetParam().value), GetParam().text); }

// The rows show up to 15 significant digits (1.0 / 3 gives 0.333333333333333). Plain form runs
// from 0.0001 up to below 1E15 and exponent form is used beyond, as 0.00001 gives 1E-5. Rounding
// to 15 digits can cross that edge (999999999999999.9 gives 1E15), and -0.0 prints as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatToStrFormat,
    testing::Values(
        FloatCase{0.5, "0.5"}, FloatCase{100, "100"}, FloatCase{-2.5, "-2.5"}, FloatCase{1.0 / 3, "0.333333333333333"},
        FloatCase{2.0 / 3, "0.666666666666667"}, FloatCase{0.0001, "0.0001"}, FloatCase{0.00001, "1E-5"},
        FloatCase{123456789012345, "123456789012345"}, FloatCase{1e15, "1E15"}, FloatCase{1.5e-7, "1.5E-7"},
        FloatCase{1e100, "1E100"}, FloatCase{2.5, "2.5"}, FloatCase{1e20, "1E20"}, FloatCase{0, "0"},
        FloatCase{-0.0, "0"}, FloatCase{999999999999999.4, "999999999999999"}, FloatCase{999999999999999.9, "1E15"},
        FloatCase{0.000099999999999999995, "0.0001"}, FloatCase{0.00012345, "0.00012345"},
        FloatCase{-1.25e-10, "-1.25E-10"}, FloatCase{1234.5678, "1234.5678"}, FloatCase{0.1 + 0.2, "0.3"},
        FloatCase{1.7976931348623157e308, "1.79769313486232E308"}, FloatCase{5e-324, "4.94065645841247E-324"},
        FloatCase{-123456789012345678.0, "-1.23456789012346E17"}, FloatCase{10, "10"}),
    tavrel::test_names::ByRowAnd<&FloatCase::text>());

}  // namespace
}  // namespace korvo
