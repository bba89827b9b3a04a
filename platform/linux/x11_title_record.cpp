/*
 * Turns a TitleRecord into a byte string and back. EncodeTitleRecord writes a version tag, then
 * the window's own two properties, the inserted and written texts, and the two properties as
 * written. DecodeTitleRecord walks a Reader over the same fields in the same order, and each read
 * runs only if the one before it succeeded. It rejects oversized input, a wrong tag, malformed
 * properties, an empty inserted text and trailing bytes.
 */
#include "platform/linux/x11_title_record.h"

#include <cstdint>

namespace tavrel::platform::x11 {
namespace {

// A version tag first, then fixed-width little-endian numbers and length-prefixed byte strings, so
// the layout is the same for every build that reads it.
constexpr std::string_view kMagic = "TAVREL-TITLE-2";

// Emits four bytes, lowest first: 0x01020304 becomes 04 03 02 01.
void PutNumber(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A four-byte length, then the raw bytes; an empty string is four zero bytes.
void PutBytes(std::string& out, std::string_view bytes) {
  PutNumber(out, static_cast<std::uint32_t>(bytes.size()));
  out.append(bytes);
}

// Type as four bytes, format as one byte, then the value with its length prefix; Reader::Property
// reads them back in this order.
void PutProperty(std::string& out, const PropertyValue& value) {
  PutNumber(out, value.type);
  out += static_cast<char>(value.format);
  PutBytes(out, value.bytes);
}

// Consumes rest_ from the front. A failed Bytes has already taken its length prefix, so a failure
// should end the whole decode.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  bool Literal(std::string_view expected) {
    if (rest_.substr(0, expected.size()) != expected) return false;
    rest_.remove_prefix(expected.size());
    return true;
  }
  std::optional<std::uint32_t> Number() {
    if (rest_.size() < 4) return std::nullopt;
    std::uint32_t value = 0;
    // Walks from index 3 down to 0, so byte 0 lands lowest: 04 03 02 01 gives 0x01020304.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(rest_[static_cast<std::size_t>(i)]);
    rest_.remove_prefix(4);
    return value;
  }
  std::optional<std::uint8_t> Byte() {
    if (rest_.empty()) return std::nullopt;
    const auto value = static_cast<std::uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return value;
  }
  std::optional<std::string> Bytes() {
    const std::optional<std::uint32_t> size = Number();
    // A length past the remaining bytes means a truncated record and is rejected before copying.
    if (!size || *size > rest_.size()) return std::nullopt;
    std::string bytes(rest_.substr(0, *size));
    rest_.remove_prefix(*size);
    return bytes;
  }
  // A property as it can exist: absent with nothing else, or 8, 16 or 32 bits with whole items.
  std::optional<PropertyValue> Property() {
    const std::optional<std::uint32_t> type = Number();
    const std::optional<std::uint8_t> format = type ? Byte() : std::nullopt;
    std::optional<std::string> bytes = format ? Bytes() : std::nullopt;
    if (!bytes) return std::nullopt;
    PropertyValue value{*type, *format, std::move(*bytes)};
    // An absent property must have format 0 and no bytes. A present one needs format 8, 16 or 32
    // and whole items: format 16 with 5 bytes fails.
    if (!value.Present()) {
      if (value.format != 0 || !value.bytes.empty()) return std::nullopt;
    } else if ((value.format != 8 && value.format != 16 && value.format != 32) ||
               value.bytes.size() % (value.format / 8) != 0) {
      return std::nullopt;
    }
    return value;
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace

std::string EncodeTitleRecord(const TitleRecord& record) {
  std::string out(kMagic);
  PutProperty(out, record.own.net_wm_name);
  PutProperty(out, record.own.wm_name);
  PutBytes(out, record.inserted);
  PutBytes(out, record.written);
  PutProperty(out, record.written_properties.net_wm_name);
  PutProperty(out, record.written_properties.wm_name);
  return out;
}

std::optional<TitleRecord> DecodeTitleRecord(std::string_view bytes) {
  // Checked before parsing, so oversized data is never read.
  if (bytes.size() > kMaxTitleRecordBytes) return std::nullopt;
  Reader reader(bytes);
  if (!reader.Literal(kMagic)) return std::nullopt;
  std::optional<PropertyValue> net_wm_name = reader.Property();
  std::optional<PropertyValue> wm_name = net_wm_name ? reader.Property() : std::nullopt;
  std::optional<std::string> inserted = wm_name ? reader.Bytes() : std::nullopt;
  std::optional<std::string> written = inserted ? reader.Bytes() : std::nullopt;
  std::optional<PropertyValue> written_net_wm_name = written ? reader.Property() : std::nullopt;
  std::optional<PropertyValue> written_wm_name = written_net_wm_name ? reader.Property() : std::nullopt;
  // A record always names the text it inserted; anything after its end makes it foreign.
  if (!written_wm_name || inserted->empty() || !reader.AtEnd()) return std::nullopt;
  // Field order mirrors EncodeTitleRecord.
  return TitleRecord{{std::move(*net_wm_name), std::move(*wm_name)},
                     std::move(*inserted),
                     std::move(*written),
                     {std::move(*written_net_wm_name), std::move(*written_wm_name)}};
}

}  // namespace tavrel::platform::x11
