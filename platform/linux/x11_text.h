#pragma once
// Conversions between UTF-8 and the legacy X text types (STRING, COMPOUND_TEXT), done by Xlib's
// text-property functions, which know every character set COMPOUND_TEXT can switch to.
#include <xcb/xcb.h>

#include <optional>
#include <string>
#include <string_view>

struct _XDisplay;

namespace tavrel::platform::x11 {

// Bytes of an 8-bit text property and its type.
struct EncodedText {
  xcb_atom_t type = XCB_ATOM_NONE;
  std::string bytes;
};

class TextCodec {
 public:
  // How a text is to be encoded.
  enum class Style {
    kStringIfLatin1,  // STRING when every character is in ISO 8859-1, else COMPOUND_TEXT
    kCompoundText,
  };

  // display: the Xlib side of the connection, which must outlive the codec; the library asks it for
  // the type atoms, so they are interned here once, and no later conversion waits for the server.
  explicit TextCodec(_XDisplay* display);

  // STRING or COMPOUND_TEXT bytes (ending at the first NUL) as UTF-8; characters the library cannot
  // convert are left out. Nothing for another type or when the library fails.
  std::optional<std::string> ToUtf8(xcb_atom_t type, std::string_view bytes) const;
  // Nothing when the library fails.
  std::optional<EncodedText> FromUtf8(std::string_view utf8, Style style) const;

 private:
  _XDisplay* display_;
  xcb_atom_t compound_text_ = XCB_ATOM_NONE;
};

}  // namespace tavrel::platform::x11
