// CompareStringA in the user's default locale: an order by the locale's letters, case-sensitive.
#include <gtest/gtest.h>

#include "platform/win32/win32_collator.h"

namespace tavrel::platform {
namespace {

TEST(Win32Collator, OrdersByTheLocale) {
  Win32Collator collator;
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"a", "a", 0}, {"a", "b", -1}, {"b", "a", 1}, {"a", "B", -1},  // alphabetic, where the bytes would put "B" first
      {"B", "a", 1}, {"a", "A", -1}, {"", "a", -1}, {"", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(collator.Compare(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace tavrel::platform
