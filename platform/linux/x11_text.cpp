/*
 * Converts titles between UTF-8 and X text-property bytes through Xlib. ToUtf8 accepts only STRING
 * or COMPOUND_TEXT, FromUtf8 encodes in the chosen style, and the constructor interns the names
 * once.
 */
#include "platform/linux/x11_text.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

#include "platform/nul_end.h"

namespace tavrel::platform::x11 {
namespace {

struct XFreeDeleter {
  void operator()(void* p) const { XFree(p); }
};
struct StringListDeleter {
  void operator()(char** list) const { XFreeStringList(list); }
};

}  // namespace

TextCodec::TextCodec(Display* display) : display_(display) {
  // The names Xlib's conversions look up; once interned they are answered from Xlib's own table.
  char compound_text[] = "COMPOUND_TEXT";
  char utf8_string[] = "UTF8_STRING";
  char text[] = "TEXT";
  char* names[] = {compound_text, utf8_string, text};
  Atom atoms[std::size(names)] = {};
  // Only on success is compound_text_ set; ToUtf8 then refuses COMPOUND_TEXT while it is none.
  if (XInternAtoms(display_, names, static_cast<int>(std::size(names)), False, atoms) != 0)
    compound_text_ = static_cast<xcb_atom_t>(atoms[0]);
}

std::optional<std::string> TextCodec::ToUtf8(xcb_atom_t type, std::string_view bytes) const {
  if (type != XCB_ATOM_STRING && (type != compound_text_ || compound_text_ == XCB_ATOM_NONE)) return std::nullopt;
  // A writable copy, since XTextProperty takes a non-const pointer.
  std::string value(UpToNul(bytes));
  XTextProperty property{};
  property.value = reinterpret_cast<unsigned char*>(value.data());
  property.encoding = type;
  property.format = 8;
  property.nitems = value.size();
  char** list = nullptr;
  int count = 0;
  const int status = Xutf8TextPropertyToTextList(display_, &property, &list, &count);
  // Owned before the status check so the list is freed on every path.
  const std::unique_ptr<char*, StringListDeleter> owned(list);
  // A positive status counts characters Xlib could not convert; the text is still returned.
  if (status < Success) return std::nullopt;
  // A conversion yielding no strings reads as an empty title.
  return count > 0 && list[0] ? std::string(list[0]) : std::string();
}

std::optional<EncodedText> TextCodec::FromUtf8(std::string_view utf8, Style style) const {
  std::string text(UpToNul(utf8));
  char* list[] = {text.data()};
  XTextProperty property{};
  const int status = Xutf8TextListToTextProperty(
      display_, list, 1, style == Style::kCompoundText ? XCompoundTextStyle : XStdICCTextStyle, &property);
  const std::unique_ptr<unsigned char, XFreeDeleter> owned(property.value);
  // Bytes other than 8-bit cannot be returned as a byte string.
  if (status < Success || property.format != 8) return std::nullopt;
  EncodedText encoded;
  encoded.type = static_cast<xcb_atom_t>(property.encoding);
  // A null value leaves bytes empty.
  if (property.value) encoded.bytes.assign(reinterpret_cast<const char*>(property.value), property.nitems);
  return encoded;
}

}  // namespace tavrel::platform::x11
