#pragma once
// Blanks and control characters (bytes 0x01 to 0x20, and NUL) at the ends of a text: what Trim
// removes, and what prototype lines, source lines and DeclarePrototype lines lose at both ends.
#include <string_view>

namespace korvo {

inline bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

inline std::string_view TrimLeftBlanks(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  return s;
}

inline std::string_view TrimRightBlanks(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

inline std::string_view TrimBlanks(std::string_view s) { return TrimRightBlanks(TrimLeftBlanks(s)); }

}  // namespace korvo
