#pragma once
// Conversions of legacy X text properties (WM_NAME as STRING or COMPOUND_TEXT) to UTF-8.
#include <string>
#include <string_view>

namespace tavrel::platform::x11 {

// ISO 8859-1 bytes to UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

// Best effort: ASCII and Latin-1 halves, embedded UTF-8 segments (ESC % G), and the 94x94 sets
// JIS X 0208, GB 2312 and KS C 5601; characters of any other set become "?".
std::string CompoundTextToUtf8(std::string_view text);

}  // namespace tavrel::platform::x11
