#include "platform/win32/win32_collator.h"

#include <climits>

#include "platform/win32/windows_api.h"

namespace tavrel::platform {

int Win32Collator::Compare(std::string_view a, std::string_view b) {
  if (a.size() <= INT_MAX && b.size() <= INT_MAX) {
    const int result = ::CompareStringA(LOCALE_USER_DEFAULT, 0, a.data(), static_cast<int>(a.size()), b.data(),
                                        static_cast<int>(b.size()));
    // CSTR_LESS_THAN, CSTR_EQUAL, CSTR_GREATER_THAN are 1, 2, 3.
    if (result != 0) return result - CSTR_EQUAL;
  }
  // The call failed: the bytes decide, so the answer is still an order.
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

}  // namespace tavrel::platform
