#include "platform/linux/x11_text.h"

#include <iconv.h>

#include <cstddef>
#include <memory>

namespace tavrel::platform::x11 {
namespace {

constexpr char kEsc = 0x1B;
constexpr unsigned char kCsi = 0x9B;

void AppendLatin1(std::string& out, unsigned char byte) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else {
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
  }
}

// What one half (GL or GR) of the code table currently holds.
enum class Set { kAscii, kLatin1Upper, kUtf8, kDoubleByte, kUnknown };

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

// A 94x94 set in its EUC form (both bytes with the high bit set), converted by iconv.
IconvHandle OpenDoubleByte(char final_byte) {
  const char* encoding = nullptr;
  switch (final_byte) {
    case 'A':
      encoding = "EUC-CN";
      break;
    case 'B':
      encoding = "EUC-JP";
      break;
    case 'C':
      encoding = "EUC-KR";
      break;
    default:
      return nullptr;
  }
  iconv_t cd = iconv_open("UTF-8", encoding);
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return IconvHandle(cd);
}

void AppendDoubleByte(std::string& out, iconv_t cd, unsigned char first, unsigned char second) {
  char in[2] = {static_cast<char>(first | 0x80), static_cast<char>(second | 0x80)};
  char buffer[8];
  char* in_ptr = in;
  std::size_t in_left = sizeof in;
  char* out_ptr = buffer;
  std::size_t out_left = sizeof buffer;
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
    out += '?';
    return;
  }
  out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
}

}  // namespace

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size() * 2);
  for (const char c : latin1) AppendLatin1(out, static_cast<unsigned char>(c));
  return out;
}

std::string CompoundTextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  Set gl = Set::kAscii;
  Set gr = Set::kLatin1Upper;
  IconvHandle gl_cd;
  IconvHandle gr_cd;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == kEsc) {
      // ESC {intermediate 0x20-0x2F} final 0x30-0x7E
      std::size_t j = i + 1;
      while (j < text.size() && text[j] >= 0x20 && text[j] <= 0x2F) ++j;
      if (j >= text.size()) break;
      const std::string_view intermediates = text.substr(i + 1, j - i - 1);
      const char final_byte = text[j];
      i = j + 1;
      if (intermediates == "%") {
        if (final_byte == 'G') gl = Set::kUtf8;
        if (final_byte == '@') gl = Set::kAscii;
      } else if (intermediates == "(") {
        gl = (final_byte == 'B' || final_byte == 'J') ? Set::kAscii : Set::kUnknown;
      } else if (intermediates == ")" || intermediates == "-") {
        gr = (intermediates == "-" && final_byte == 'A') ? Set::kLatin1Upper : Set::kUnknown;
      } else if (intermediates == "$(" || intermediates == "$") {
        gl_cd = OpenDoubleByte(final_byte);
        gl = gl_cd ? Set::kDoubleByte : Set::kUnknown;
      } else if (intermediates == "$)") {
        gr_cd = OpenDoubleByte(final_byte);
        gr = gr_cd ? Set::kDoubleByte : Set::kUnknown;
      }
      continue;
    }
    if (gl == Set::kUtf8) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    if (byte == kCsi) {
      // Direction markers: CSI {parameter 0x30-0x3F} {intermediate 0x20-0x2F} final 0x40-0x7E
      ++i;
      while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x20 &&
             static_cast<unsigned char>(text[i]) <= 0x3F)
        ++i;
      if (i < text.size()) ++i;
      continue;
    }
    const bool upper = byte >= 0xA0;
    const bool graphic = upper || (byte >= 0x21 && byte <= 0x7E);
    const Set set = upper ? gr : gl;
    if (!graphic || set == Set::kAscii) {
      AppendLatin1(out, byte < 0x80 ? byte : static_cast<unsigned char>('?'));
      ++i;
    } else if (set == Set::kLatin1Upper) {
      AppendLatin1(out, byte);
      ++i;
    } else if (set == Set::kDoubleByte && i + 1 < text.size()) {
      AppendDoubleByte(out, static_cast<iconv_t>(upper ? gr_cd.get() : gl_cd.get()), byte,
                       static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      out += '?';
      i += set == Set::kDoubleByte ? 2 : 1;
    }
  }
  return out;
}

}  // namespace tavrel::platform::x11
