#pragma once
// The two properties a window's title lives in (_NET_WM_NAME and WM_NAME), read and written whole:
// type, format and bytes, whatever they hold, so that a title taken away can be put back exactly.
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/x11_text.h"

namespace tavrel::platform::x11 {

// One property as the server holds it; type XCB_ATOM_NONE means the window does not have it.
struct PropertyValue {
  xcb_atom_t type = XCB_ATOM_NONE;
  std::uint8_t format = 0;  // 8, 16 or 32; 0 when absent
  std::string bytes;        // the items in the server's byte order, as XCB hands them over
  bool Present() const { return type != XCB_ATOM_NONE; }
  bool operator==(const PropertyValue&) const = default;
};

struct TitleProperties {
  PropertyValue net_wm_name;
  PropertyValue wm_name;
  bool operator==(const TitleProperties&) const = default;
};

struct TitleAtoms {
  xcb_atom_t net_wm_name = XCB_ATOM_NONE;
  xcb_atom_t utf8_string = XCB_ATOM_NONE;
  xcb_atom_t compound_text = XCB_ATOM_NONE;
};

// The longest title property read whole unless a smaller limit is given: longer than any title this
// program writes, and no larger than its crash record may be.
inline constexpr std::uint32_t kMaxTitlePropertyBytes = 1024 * 1024;

// A property read whole; whole is false when it is longer than the limit of the read (what was read is
// then its first limit + 1 bytes) or changed while its pieces were read (what was read is then its start).
// Its length is asked for before its bytes, so no more than that is ever taken from the server.
struct PropertyRead {
  PropertyValue value;
  bool whole = true;
};
struct TitleRead {
  TitleProperties properties;
  bool whole = true;  // both properties read whole
  bool net_wm_name_whole = true;
  bool wm_name_whole = true;
};
// How many bytes of each title property are read whole.
struct TitleLimits {
  std::uint32_t net_wm_name = kMaxTitlePropertyBytes;
  std::uint32_t wm_name = kMaxTitlePropertyBytes;
};

// Both title properties of wnd, each up to max_bytes; nothing when the window has gone (or the
// connection failed).
std::optional<TitleRead> ReadTitleProperties(xcb_connection_t* c, xcb_window_t wnd, const TitleAtoms& atoms,
                                             std::uint32_t max_bytes = kMaxTitlePropertyBytes);
std::optional<TitleRead> ReadTitleProperties(xcb_connection_t* c, xcb_window_t wnd, const TitleAtoms& atoms,
                                             const TitleLimits& limits);

// A property of at most max_bytes; nothing when the window has gone. A longer one reads as its first
// max_bytes + 1 bytes with whole false.
std::optional<PropertyRead> ReadProperty(xcb_connection_t* c, xcb_window_t wnd, xcb_atom_t property,
                                         std::uint32_t max_bytes);

// Sends the requests that make wnd hold value (an absent value deletes the property); the returned
// cookie is checked by the caller. Nothing when value cannot be written (an invalid format, or more
// than one request holds).
std::optional<xcb_void_cookie_t> WriteProperty(xcb_connection_t* c, xcb_window_t wnd, xcb_atom_t property,
                                               const PropertyValue& value);

// Makes wnd hold both properties (changing only those that differ from current); false when a write
// failed, as it does for a window that has gone.
bool WriteTitleProperties(xcb_connection_t* c, xcb_window_t wnd, const TitleAtoms& atoms, const TitleProperties& wanted,
                          const TitleProperties& current);

// The title a window shows, as UTF-8: _NET_WM_NAME when it has one, else WM_NAME decoded by its type
// (UTF8_STRING and unknown types taken at their word), up to the first NUL; empty for a property
// that is not 8-bit text.
std::string TitleText(const TitleProperties& properties, const TitleAtoms& atoms, const TextCodec& codec);

// What the title properties become for title, given what the window had: _NET_WM_NAME (UTF8_STRING)
// only when the window had one, and WM_NAME in the window's own type: STRING while the title fits
// Latin-1, COMPOUND_TEXT for a STRING or COMPOUND_TEXT window otherwise, UTF8_STRING for the rest and
// for every title that does not convert to the window's type and back exactly.
TitleProperties SplicedProperties(const TitleProperties& own, std::string_view title, const TitleAtoms& atoms,
                                  const TextCodec& codec);

}  // namespace tavrel::platform::x11
