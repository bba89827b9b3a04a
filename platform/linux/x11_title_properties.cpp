#include "platform/linux/x11_title_properties.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/linux/xcb_reply.h"
#include "platform/nul_end.h"

namespace tavrel::platform::x11 {
namespace {

// A property is read in pieces of this many 32-bit units. One piece holds a little more than the
// longest title the overlay splices, so such a title is always read in one request, never pieced
// together from two versions.
constexpr std::uint32_t kPieceLongs = (1 << 14) + 1;

void AppendValue(std::string& bytes, const PropertyReply& reply) {
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  bytes.append(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// A request for none of a property's bytes answers with its type, format and length.
xcb_get_property_cookie_t RequestShape(xcb_connection_t* c, xcb_window_t wnd, xcb_atom_t property) {
  return xcb_get_property(c, 0, wnd, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
}

// One property read piece by piece once its shape is known: no more than max_bytes + 1 of its bytes
// are asked for.
class PropertyReading {
 public:
  PropertyReading(xcb_connection_t* c, xcb_window_t wnd, xcb_atom_t property, std::uint32_t max_bytes)
      : c_(c), wnd_(wnd), property_(property), max_bytes_(max_bytes) {}

  // Takes the shape reply and asks for the first piece; false when the window has gone.
  bool Begin(const PropertyReply& shape) {
    if (!shape) return false;
    if (shape->type == XCB_ATOM_NONE) return true;
    read_.value.type = shape->type;
    read_.value.format = shape->format;
    length_ = shape->bytes_after;
    read_.whole = length_ <= max_bytes_;
    wanted_ = read_.whole ? length_ : max_bytes_ + 1;
    if (wanted_ > 0) RequestNext();
    return true;
  }

  // Waits for the pieces; nothing when the window went meanwhile.
  std::optional<PropertyRead> Finish() {
    while (pending_) {
      const PropertyReply piece = Fetch(xcb_get_property_reply, c_, *pending_);
      pending_.reset();
      if (!piece) return std::nullopt;
      // Changed under us: another type or format, or shorter now.
      if (piece->type != read_.value.type || piece->format != read_.value.format ||
          xcb_get_property_value_length(piece.get()) == 0) {
        read_.whole = false;
        break;
      }
      AppendValue(read_.value.bytes, piece);
      const std::size_t seen = read_.value.bytes.size() + piece->bytes_after;
      if (seen != length_) read_.whole = false;  // longer or shorter than its shape said
      if (read_.value.bytes.size() >= wanted_ || piece->bytes_after == 0) break;
      RequestNext();
    }
    if (read_.value.bytes.size() > wanted_) read_.value.bytes.resize(wanted_);
    if (read_.value.bytes.size() < wanted_) read_.whole = false;
    return read_;
  }

 private:
  // Offsets count 32-bit units; every piece but the last is a whole number of them.
  void RequestNext() {
    const std::size_t got = read_.value.bytes.size();
    const std::size_t longs = std::min<std::size_t>(kPieceLongs, (wanted_ - got + 3) / 4);
    pending_ = xcb_get_property(c_, 0, wnd_, property_, read_.value.type, static_cast<std::uint32_t>(got / 4),
                                static_cast<std::uint32_t>(longs));
  }

  xcb_connection_t* c_;
  xcb_window_t wnd_;
  xcb_atom_t property_;
  std::uint32_t max_bytes_;
  std::size_t length_ = 0;
  std::size_t wanted_ = 0;
  PropertyRead read_;
  std::optional<xcb_get_property_cookie_t> pending_;
};

}  // namespace

std::optional<TitleRead> ReadTitleProperties(xcb_connection_t* c, xcb_window_t wnd, const TitleAtoms& atoms,
                                             std::uint32_t max_bytes) {
  return ReadTitleProperties(c, wnd, atoms, TitleLimits{max_bytes, max_bytes});
}

std::optional<TitleRead> ReadTitleProperties(xcb_connection_t* c, xcb_window_t wnd, const TitleAtoms& atoms,
                                             const TitleLimits& limits) {
  // Both shapes, then both first pieces, each pair in one round trip.
  const auto net_shape_cookie = RequestShape(c, wnd, atoms.net_wm_name);
  const auto legacy_shape_cookie = RequestShape(c, wnd, XCB_ATOM_WM_NAME);
  const PropertyReply net_shape = Fetch(xcb_get_property_reply, c, net_shape_cookie);
  const PropertyReply legacy_shape = Fetch(xcb_get_property_reply, c, legacy_shape_cookie);
  PropertyReading net(c, wnd, atoms.net_wm_name, limits.net_wm_name);
  PropertyReading legacy(c, wnd, XCB_ATOM_WM_NAME, limits.wm_name);
  const bool net_begun = net.Begin(net_shape);
  const bool legacy_begun = legacy.Begin(legacy_shape);
  std::optional<PropertyRead> net_read = net.Finish();
  std::optional<PropertyRead> legacy_read = legacy.Finish();
  if (!net_begun || !legacy_begun || !net_read || !legacy_read) return std::nullopt;
  return TitleRead{{std::move(net_read->value), std::move(legacy_read->value)},
                   net_read->whole && legacy_read->whole,
                   net_read->whole,
                   legacy_read->whole};
}

std::optional<PropertyRead> ReadProperty(xcb_connection_t* c, xcb_window_t wnd, xcb_atom_t property,
                                         std::uint32_t max_bytes) {
  PropertyReading reading(c, wnd, property, max_bytes);
  if (!reading.Begin(Fetch(xcb_get_property_reply, c, RequestShape(c, wnd, property)))) return std::nullopt;
  return reading.Finish();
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
