#pragma once
// Character lengths of the system code page, for searches that must match on character boundaries.
#include <cstddef>

namespace tavrel::platform {

// SingleByte: every byte is one character (Windows-1252 and the other ANSI code pages of one byte).
// DoubleByte: lead bytes 81-FE take two bytes (the ANSI code pages 936, 949 and 950).
enum class CodePage { Utf8, ShiftJis, SingleByte, DoubleByte };

// Bytes taken by the character that starts with lead.
inline std::size_t CharLength(CodePage cp, unsigned char lead) {
  if (cp == CodePage::ShiftJis) return ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) ? 2 : 1;
  if (cp == CodePage::SingleByte) return 1;
  if (cp == CodePage::DoubleByte) return (lead >= 0x81 && lead <= 0xFE) ? 2 : 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

}  // namespace tavrel::platform
