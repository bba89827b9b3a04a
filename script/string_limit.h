#pragma once
// The longest string a script may build, and the checks at the places where a string grows:
// concatenation, Insert, and strings that come from the host or a dialog.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace korvo {

// 256 MiB: far beyond any caption, and small enough that a runaway script ends long before the
// machine's memory does.
inline constexpr std::size_t kMaxStringLength = std::size_t{256} << 20;

// Ends the run with the script error MessageId::StringTooLong, naming limit.
[[noreturn]] void ThrowStringTooLong(std::size_t limit);

inline void CheckStringLength(std::size_t length, std::size_t limit) {
  if (length > limit) ThrowStringTooLong(limit);
}

// s + tail, refused past limit; the capacity grows as usual but never beyond limit either, so that
// memory stays within a few times the limit however a script builds its strings.
inline void AppendBounded(std::string& s, std::string_view tail, std::size_t limit) {
  const std::size_t needed = s.size() + tail.size();
  CheckStringLength(needed, limit);
  if (needed > s.capacity()) s.reserve(std::min(limit, std::max(needed, 2 * s.capacity())));
  s.append(tail);
}

}  // namespace korvo
