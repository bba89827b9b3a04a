/*
 * Turns the spot an exception was marked with into a line and column of the text it lies in.
 * Utf8CharLength validates one UTF-8 sequence so that ColumnAt can count each bad byte as its own
 * column. PlaceInText finds the line and hands the rest of it to ColumnAt. SpotOffset matches an
 * error's spot against a text by address, and PlaceInRunText records the place and clears the
 * spot, which must happen while that text still lives.
 */
#include "script/error_place.h"

#include <algorithm>

namespace korvo {

std::size_t Utf8CharLength(std::string_view Text, std::size_t At) {
  const auto lead = static_cast<unsigned char>(Text[At]);
  const std::size_t n = tavrel::platform::CharLength(tavrel::platform::CodePage::Utf8, lead);
  // A one-byte length for a byte of 0x80 or more means it starts no sequence, such as a stray
  // continuation byte.
  if (n == 1) return lead < 0x80 ? 1 : 0;
  if (At + n > Text.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(Text[At + i]) & 0xC0) != 0x80) return 0;
  }
  // These second-byte bounds reject overlong E0 and F0 forms, surrogates and values past U+10FFFF;
  // for example ED A0 80 (U+D800) has second byte 0xA0 above 0x9F and gives 0.
  const auto second = static_cast<unsigned char>(Text[At + 1]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return n;
}

std::uint32_t ColumnAt(std::string_view Line, std::size_t Offset, tavrel::platform::CodePage CodePage) {
  Offset = std::min(Offset, Line.size());
  std::uint32_t column = 1;
  const bool utf8 = CodePage == tavrel::platform::CodePage::Utf8;
  for (std::size_t i = 0; i < Offset; ++column) {
    const std::size_t n =
        utf8 ? Utf8CharLength(Line, i) : tavrel::platform::CharLength(CodePage, static_cast<unsigned char>(Line[i]));
    // A byte that starts no valid sequence moves on by one byte and still counts one column: in
    // "a\xFFb", offset 2 gives column 3.
    i += n == 0 ? 1 : n;
  }
  return column;
}

TTextPlace PlaceInText(std::string_view Text, std::size_t Offset, tavrel::platform::CodePage CodePage) {
  Offset = std::min(Offset, Text.size());
  std::uint32_t line = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < Offset; ++i) {
    if (Text[i] != '\r' && Text[i] != '\n') continue;
    if (Text[i] == '\r' && i + 1 < Offset && Text[i + 1] == '\n') ++i;
    ++line;
    start = i + 1;
  }
  const std::string_view rest = Text.substr(start);
  const std::size_t offset = Offset - start;
  return {line, ColumnAt(rest, offset, CodePage), static_cast<std::uint32_t>(offset)};
}

std::optional<std::size_t> SpotOffset(const EKorvoBase& Error, std::string_view Text) {
  const char* spot = Error.Spot();
  // Compared as addresses: the spot may lie in any text, this one or another.
  const auto at = reinterpret_cast<std::uintptr_t>(spot);
  const auto begin = reinterpret_cast<std::uintptr_t>(Text.data());
  // An offset equal to the text's size passes, so a spot at the end of a text that ran out still
  // has a place.
  if (spot == nullptr || Text.data() == nullptr || at < begin || at - begin > Text.size()) return std::nullopt;
  return static_cast<std::size_t>(at - begin);
}

void PlaceInRunText(EKorvoBase& Error, std::string_view Text, tavrel::platform::CodePage CodePage) {
  const std::optional<std::size_t> offset = SpotOffset(Error, Text);
  // A place that a deeper run already set is kept.
  if (offset && !Error.Place().InRunText.Known()) Error.Place().InRunText = PlaceInText(Text, *offset, CodePage);
  Error.ClearSpot();
}

}  // namespace korvo
