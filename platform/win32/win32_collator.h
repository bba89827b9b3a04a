#pragma once
// Locale comparison by CompareStringA for the user's default locale, case-sensitive.
#include "platform/collation.h"

namespace tavrel::platform {

class Win32Collator : public Collator {
 public:
  int Compare(std::string_view a, std::string_view b) override;
};

}  // namespace tavrel::platform
