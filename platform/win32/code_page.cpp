/*
 * Maps a Windows code page number to the engine's character-length rule: known numbers directly,
 * others by asking the system for their longest character.
 */
#include "platform/win32/code_page.h"

#include "platform/win32/windows_api.h"

namespace tavrel::platform {

CodePage CodePageFromAnsiCodePage(unsigned int code_page) {
  switch (code_page) {
    case 932:
      return CodePage::ShiftJis;
    case 65001:
      return CodePage::Utf8;
    case 936:
    case 949:
    case 950:
      return CodePage::DoubleByte;
    default:
      break;
  }
  CPINFO info{};
  // A page the system cannot describe counts as single-byte.
  if (::GetCPInfo(code_page, &info) && info.MaxCharSize > 1) return CodePage::DoubleByte;
  return CodePage::SingleByte;
}

CodePage SystemCodePage() { return CodePageFromAnsiCodePage(::GetACP()); }

}  // namespace tavrel::platform
