#pragma once
// Splitting file contents into lines the way every text file of the program is read:
// a line ends at CR LF, a lone CR or a lone LF, and a NUL byte ends the text.
#include <string>
#include <string_view>
#include <vector>

#include "platform/nul_end.h"

namespace tavrel::platform {

inline std::vector<std::string> SplitLines(std::string_view bytes) {
  bytes = UpToNul(bytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

}  // namespace tavrel::platform
