#include "platform/linux/x11_title_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrel::platform::x11 {
namespace {

constexpr xcb_atom_t kUtf8String = 300;
constexpr xcb_atom_t kCardinal = XCB_ATOM_CARDINAL;

TitleRecord Sample() {
  return {{{kUtf8String, 8, std::string("abc\0def", 7)}, {kCardinal, 16, std::string("\x01\x00\x02\x00", 4)}},
          "  - DC 40%",
          "abc  - DC 40%",
          {{kUtf8String, 8, "abc  - DC 40%"}, {XCB_ATOM_STRING, 8, "abc  - DC 40%"}}};
}

// The bytes a property takes in a record: type, format, length, bytes.
std::size_t EncodedSize(const PropertyValue& value) { return 4 + 1 + 4 + value.bytes.size(); }

TEST(TitleRecordTest, RoundTripsEveryKindOfProperty) {
  const TitleRecord records[] = {
      Sample(),
      {{{}, {XCB_ATOM_STRING, 8, "Caf\xE9"}},
       "  - AC 87%",
       "Caf\u00E9  - AC 87%",
       {{}, {XCB_ATOM_STRING, 8, "Caf\xE9  - AC 87%"}}},
      {{{kUtf8String, 8, ""}, {kCardinal, 32, std::string(8, '\xFF')}}, "x", "x", {}},
  };
  for (const TitleRecord& record : records) EXPECT_EQ(DecodeTitleRecord(EncodeTitleRecord(record)), record);
}

// Whatever is not a whole record of ours is refused, never read as a title.
TEST(TitleRecordTest, RefusesMalformedRecords) {
  const std::string good = EncodeTitleRecord(Sample());
  for (std::size_t size = 0; size < good.size(); ++size)
    EXPECT_EQ(DecodeTitleRecord(good.substr(0, size)), std::nullopt) << "cut at " << size;
  EXPECT_EQ(DecodeTitleRecord(good + "x"), std::nullopt);

  TitleRecord bad_format = Sample();
  bad_format.own.wm_name.format = 12;
  TitleRecord odd_items = Sample();
  odd_items.own.wm_name.bytes = "\x01\x00\x02";
  TitleRecord absent_with_bytes = Sample();
  absent_with_bytes.own.net_wm_name = {XCB_ATOM_NONE, 0, "x"};
  TitleRecord nothing_inserted = Sample();
  nothing_inserted.inserted.clear();
  TitleRecord bad_written_format = Sample();
  bad_written_format.written_properties.wm_name.format = 0;
  for (const TitleRecord& record : {bad_format, odd_items, absent_with_bytes, nothing_inserted, bad_written_format})
    EXPECT_EQ(DecodeTitleRecord(EncodeTitleRecord(record)), std::nullopt);

  std::string other_magic = good;
  other_magic[0] = 'X';
  EXPECT_EQ(DecodeTitleRecord(other_magic), std::nullopt);
  // A length field claiming more than there is.
  std::string long_claim = good;
  long_claim.replace(long_claim.size() - Sample().written_properties.wm_name.bytes.size() - 4, 4,
                     std::string("\xFF\xFF\xFF\x7F", 4));
  EXPECT_EQ(DecodeTitleRecord(long_claim), std::nullopt);
  TitleRecord huge = Sample();
  huge.written.assign(kMaxTitleRecordBytes, 'x');
  EXPECT_EQ(DecodeTitleRecord(EncodeTitleRecord(huge)), std::nullopt);
}

// A record of the earlier layout names no properties as written, so nothing could tell whether the
// title still holds them: it is refused like a foreign one.
TEST(TitleRecordTest, RefusesRecordsOfTheEarlierLayout) {
  const TitleRecord sample = Sample();
  std::string earlier = EncodeTitleRecord(sample);
  earlier.resize(earlier.size() - EncodedSize(sample.written_properties.net_wm_name) -
                 EncodedSize(sample.written_properties.wm_name));
  ASSERT_EQ(earlier.substr(0, 14), "TAVREL-TITLE-2");
  earlier[13] = '1';
  EXPECT_EQ(DecodeTitleRecord(earlier), std::nullopt);
}

}  // namespace
}  // namespace tavrel::platform::x11
