#pragma once
// A text stored in an interpreter record ends at its first NUL byte.
#include <string>
#include <string_view>

namespace korvo {

inline std::string_view UpToNul(std::string_view text) {
  const auto nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

inline void CutAtNul(std::string& text) { text.resize(UpToNul(text).size()); }

}  // namespace korvo
