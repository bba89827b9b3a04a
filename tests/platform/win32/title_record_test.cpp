// The crash record's numbers, without windows.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/win32/win32_title_record.h"

namespace tavrel::platform {
namespace {

// The record cuts 10 characters starting after the first 6, so the 20-character title loses "  -
// AC 87%" and keeps "Editor" plus " [2]"; the repair works only while the title is exactly the one
// written.
TEST(Win32TitleRecord, RepairCutsOurTextOutOfTheTitleWritten) {
  const std::wstring written = L"Editor  - AC 87% [2]";
  const auto values = EncodeTitleRecord(written, {6, 10, 4});
  ASSERT_TRUE(values);
  EXPECT_EQ(RepairedTitle(written, *values), L"Editor [2]");
  // The window retitled itself since: same length, other text; longer; shorter.
  EXPECT_EQ(RepairedTitle(L"Editer  - AC 87% [2]", *values), std::nullopt);
  EXPECT_EQ(RepairedTitle(written + L"*", *values), std::nullopt);
  EXPECT_EQ(RepairedTitle(L"Editor", *values), std::nullopt);
}

// Each altered copy differs from a record that EncodeTitleRecord made in just one field, so repair
// must check every field rather than trust any one of them.
TEST(Win32TitleRecord, ValuesThatAreNotAWholeRecordAreRefused) {
  const std::wstring written = L"Editor  - AC 87%";
  const TitleRecordValues good = *EncodeTitleRecord(written, {6, 10, 0});
  TitleRecordValues missing = good;
  missing.hash.reset();
  TitleRecordValues untagged = good;
  // A prefix holding only the bare offset 6 is refused, so an encoded prefix must carry more than
  // the offset.
  untagged.prefix = 6;
  TitleRecordValues foreign = good;
  foreign.suffix = ~std::uintptr_t{0};
  // A record that cut zero characters has nothing to repair and is refused like a broken one.
  TitleRecordValues nothing_inserted = *EncodeTitleRecord(L"Editor", {6, 0, 0});
  for (const TitleRecordValues& values : {missing, untagged, foreign})
    EXPECT_EQ(RepairedTitle(written, values), std::nullopt);
  EXPECT_EQ(RepairedTitle(L"Editor", nothing_inserted), std::nullopt);
  // Encoding fails outright for an offset this large, so callers get nullopt instead of values.
  EXPECT_EQ(EncodeTitleRecord(written, {0x40000000, 1, 0}), std::nullopt);
}

}  // namespace
}  // namespace tavrel::platform
