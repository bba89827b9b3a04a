/*
 * Checks the two whole-number parsers against tables of input text and expected results.
 * ParseInt64 should take an optional sign and decimal digits, leading zeros included, and reject
 * blanks, hex prefixes, stray letters and values outside int64. ParseMagnitude should take digits
 * of the given base in either letter case and reject empty text, digits outside the base and
 * values above the limit.
 */
#include "app/whole_number.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tavrel {
namespace {

TEST(WholeNumber, ParseInt64TakesASignAndDecimalDigitsWithinSixtyFourBits) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  // The range is one wider below zero, so "-9223372036854775808" parses while
  // "9223372036854775808" fails.
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::string text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"0", 0},
      {"+17", 17},
      {"-130", -130},
      {"007", 7},
      {"9223372036854775807", kMax},
      {"-9223372036854775808", kMin},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1f", std::nullopt},
      {"0x10", std::nullopt},
  };
  // The text is quoted so that empty or blank-padded inputs stay visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(ParseInt64(c.text), c.value) << '"' << c.text << '"';
}

TEST(WholeNumber, ParseMagnitudeTakesDigitsOfItsBaseUpToTheLimit) {
  const struct {
    std::string digits;
    unsigned base;
    // The limit is inclusive: "2147483648" with limit 2147483648 parses, and "2147483649" fails.
    std::uint64_t limit;
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"ffffffff", 16, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"1FfFfFfFf", 16, 0xFFFFFFFFu, std::nullopt},
      {"0000000001F4", 16, 0xFFFFFFFFu, 0x1F4u},
      {"2147483648", 10, 2147483648u, 2147483648u},
      {"2147483649", 10, 2147483648u, std::nullopt},
      {"18446744073709551615", 10, std::numeric_limits<std::uint64_t>::max(),
       std::numeric_limits<std::uint64_t>::max()},
      {"18446744073709551616", 10, std::numeric_limits<std::uint64_t>::max(), std::nullopt},
      {"9", 10, 5, std::nullopt},
      {"a", 10, 100, std::nullopt},
      {"g", 16, 100, std::nullopt},
      {"", 10, 100, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseMagnitude(c.digits, c.base, c.limit), c.value) << '"' << c.digits << "\" base " << c.base;
  }
}

}  // namespace
}  // namespace tavrel
