#pragma once
// Whole numbers read from text, as the command line and tavrel-eval take them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrel {

// The value of digits, one or more digits of base 10 or 16 (either letter case) and nothing else,
// when it is at most limit.
std::optional<std::uint64_t> ParseMagnitude(std::string_view digits, unsigned base, std::uint64_t limit);

// A signed 64-bit decimal number: an optional sign and digits, nothing else.
std::optional<std::int64_t> ParseInt64(std::string_view text);

}  // namespace tavrel
