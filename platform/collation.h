#pragma once
// Locale-aware comparison for the built-in CompareStr.
#include <string_view>

namespace tavrel::platform {

class Collator {
 public:
  virtual ~Collator() = default;
  // -1, 0 or 1 as a sorts before, equal to or after b in the user's locale, case-sensitive.
  virtual int Compare(std::string_view a, std::string_view b) = 0;
};

}  // namespace tavrel::platform
