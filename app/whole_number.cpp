/*
 * Parses digit strings into unsigned magnitudes, testing for overflow before each step, and builds
 * signed decimals on top by picking the limit from the sign.
 */
#include "app/whole_number.h"

#include "script/digits.h"

namespace tavrel {

std::optional<std::uint64_t> ParseMagnitude(std::string_view digits, unsigned base, std::uint64_t limit) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    // Any digit of base 16 or lower; letters are digits of value 10 and up, too big for base 10.
    const int value_of_c = korvo::DigitValue(c, 16);
    if (value_of_c < 0) return std::nullopt;
    const auto digit = static_cast<unsigned>(value_of_c);
    // Refuses before value * base + digit can pass limit: with limit 255 and base 10, value 25 and
    // digit 6 give (255 - 6) / 10 = 24, which is less than 25, so 256 is refused.
    if (digit >= base || digit > limit || value > (limit - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

std::optional<std::int64_t> ParseInt64(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  // The negative limit is 2^63, one above the positive, so the most negative int64 parses; 0 -
  // magnitude wraps in unsigned arithmetic to that value.
  const std::uint64_t limit = negative ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << 63) - 1;
  const auto magnitude = ParseMagnitude(text, 10, limit);
  if (!magnitude) return std::nullopt;
  return negative ? static_cast<std::int64_t>(0 - *magnitude) : static_cast<std::int64_t>(*magnitude);
}

}  // namespace tavrel
