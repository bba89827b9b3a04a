#include "platform/linux/x11_title_properties.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/linux/xcb_reply.h"
#include "platform/nul_end.h"

namespace tavrel::platform::x11 {
namespace {

using PropertyReply = XcbReply<xcb_get_property_reply_t>;

// A property is read in pieces of this many 32-bit units until the server has no bytes left. One
// piece holds a little more than the longest title the overlay splices, so such a title is always
// read in one request, never pieced together from two versions.
constexpr std::uint32_t kPieceLongs = (1 << 14) + 1;

constexpr std::uint32_t kNoLimit = std::numeric_limits<std::uint32_t>::max();

xcb_get_property_cookie_t RequestPiece(xcb_connection_t* c, xcb_window_t wnd, xcb_atom_t property, xcb_atom_t type,
                                       std::uint32_t offset_longs, std::uint32_t max_bytes) {
  const std::uint32_t wanted_longs = max_bytes / 4 + 1;
  return xcb_get_property(c, 0, wnd, property, type, offset_longs, std::min(kPieceLongs, wanted_longs));
}

void AppendValue(std::string& bytes, const PropertyReply& reply) {
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  bytes.append(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// The rest of a property whose first piece is first.
std::optional<PropertyRead> ReadRest(xcb_connection_t* c, xcb_window_t wnd, xcb_atom_t property,
                                     const PropertyReply& first, std::uint32_t max_bytes) {
  if (!first) return std::nullopt;
  PropertyRead read;
  if (first->type == XCB_ATOM_NONE) return read;
  read.value.type = first->type;
  read.value.format = first->format;
  AppendValue(read.value.bytes, first);
  for (std::uint32_t bytes_after = first->bytes_after; bytes_after > 0;) {
    if (read.value.bytes.size() >= max_bytes) {
      read.whole = false;
      break;
    }
    // Offsets count 32-bit units; every piece but the last is a whole number of them.
    const auto offset = static_cast<std::uint32_t>(read.value.bytes.size() / 4);
    const PropertyReply piece =
        Fetch(xcb_get_property_reply, c, RequestPiece(c, wnd, property, first->type, offset, max_bytes));
    if (!piece) return std::nullopt;
    // Changed under us (another type or format, or shorter now).
    if (piece->type != first->type || piece->format != first->format) {
      read.whole = false;
      break;
    }
    AppendValue(read.value.bytes, piece);
    bytes_after = piece->bytes_after;
  }
  return read;
}

}  // namespace

std::optional<TitleRead> ReadTitleProperties(xcb_connection_t* c, xcb_window_t wnd, const TitleAtoms& atoms) {
  const auto net_cookie = RequestPiece(c, wnd, atoms.net_wm_name, XCB_GET_PROPERTY_TYPE_ANY, 0, kNoLimit);
  const auto legacy_cookie = RequestPiece(c, wnd, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kNoLimit);
  const PropertyReply net = Fetch(xcb_get_property_reply, c, net_cookie);
  const PropertyReply legacy = Fetch(xcb_get_property_reply, c, legacy_cookie);
  const std::optional<PropertyRead> net_read = ReadRest(c, wnd, atoms.net_wm_name, net, kNoLimit);
  const std::optional<PropertyRead> legacy_read = ReadRest(c, wnd, XCB_ATOM_WM_NAME, legacy, kNoLimit);
  if (!net_read || !legacy_read) return std::nullopt;
  return TitleRead{{net_read->value, legacy_read->value}, net_read->whole && legacy_read->whole};
}

std::optional<PropertyRead> ReadProperty(xcb_connection_t* c, xcb_window_t wnd, xcb_atom_t property,
                                         std::uint32_t max_bytes) {
  const PropertyReply first =
      Fetch(xcb_get_property_reply, c, RequestPiece(c, wnd, property, XCB_GET_PROPERTY_TYPE_ANY, 0, max_bytes));
  return ReadRest(c, wnd, property, first, max_bytes);
}

std::optional<xcb_void_cookie_t> WriteProperty(xcb_connection_t* c, xcb_window_t wnd, xcb_atom_t property,
                                               const PropertyValue& value) {
  if (!value.Present()) return xcb_delete_property_checked(c, wnd, property);
  if (value.format != 8 && value.format != 16 && value.format != 32) return std::nullopt;
  const std::size_t unit = value.format / 8;
  if (value.bytes.size() % unit != 0) return std::nullopt;
  // A request longer than the server takes would close the connection.
  const std::uint64_t max_bytes = std::uint64_t{xcb_get_maximum_request_length(c)} * 4;
  if (value.bytes.size() + 64 > max_bytes) return std::nullopt;
  return xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, wnd, property, value.type, value.format,
                                     static_cast<std::uint32_t>(value.bytes.size() / unit), value.bytes.data());
}

bool WriteTitleProperties(xcb_connection_t* c, xcb_window_t wnd, const TitleAtoms& atoms, const TitleProperties& wanted,
                          const TitleProperties& current) {
  struct Change {
    xcb_atom_t property;
    const PropertyValue& wanted;
    const PropertyValue& current;
  };
  const Change changes[] = {{atoms.net_wm_name, wanted.net_wm_name, current.net_wm_name},
                            {XCB_ATOM_WM_NAME, wanted.wm_name, current.wm_name}};
  std::vector<xcb_void_cookie_t> cookies;
  bool sendable = true;
  for (const Change& change : changes) {
    if (change.wanted == change.current) continue;
    const std::optional<xcb_void_cookie_t> cookie = WriteProperty(c, wnd, change.property, change.wanted);
    if (cookie) {
      cookies.push_back(*cookie);
    } else {
      sendable = false;
    }
  }
  bool ok = sendable;
  for (const xcb_void_cookie_t cookie : cookies) ok = Succeeded(c, cookie) && ok;
  return ok;
}

std::string TitleText(const TitleProperties& properties, const TitleAtoms& atoms, const TextCodec& codec) {
  const PropertyValue& net = properties.net_wm_name;
  if (net.Present()) return net.format == 8 ? std::string(UpToNul(net.bytes)) : std::string();
  const PropertyValue& legacy = properties.wm_name;
  if (!legacy.Present() || legacy.format != 8) return {};
  if (legacy.type == XCB_ATOM_STRING || legacy.type == atoms.compound_text)
    return codec.ToUtf8(legacy.type, legacy.bytes).value_or(std::string());
  return std::string(UpToNul(legacy.bytes));  // UTF8_STRING, or a type we take at its word
}

TitleProperties SplicedProperties(const TitleProperties& own, std::string_view title, const TitleAtoms& atoms,
                                  const TextCodec& codec) {
  TitleProperties spliced;
  if (own.net_wm_name.Present()) spliced.net_wm_name = {atoms.utf8_string, 8, std::string(title)};
  const xcb_atom_t type = own.wm_name.type;
  if (type == XCB_ATOM_STRING || (type == atoms.compound_text && type != XCB_ATOM_NONE)) {
    const auto style = type == XCB_ATOM_STRING ? TextCodec::Style::kStringIfLatin1 : TextCodec::Style::kCompoundText;
    // Only a title that comes back exactly as it went keeps the type: a conversion that drops or
    // changes characters would show another title than the one written.
    const std::optional<EncodedText> encoded = codec.FromUtf8(title, style);
    if (encoded && codec.ToUtf8(encoded->type, encoded->bytes) == title) {
      spliced.wm_name = {encoded->type, 8, encoded->bytes};
      return spliced;
    }
  }
  spliced.wm_name = {atoms.utf8_string, 8, std::string(title)};
  return spliced;
}

}  // namespace tavrel::platform::x11
