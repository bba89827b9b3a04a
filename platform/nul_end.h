#pragma once
// Texts that end at their first NUL byte, as window titles and script files do.
#include <string_view>

namespace tavrel::platform {

// bytes up to, not including, the first NUL; all of bytes when it holds none.
inline std::string_view UpToNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

}  // namespace tavrel::platform
