#pragma once
// The system code page on Linux: the locale's codeset, UTF-8 unless it names Shift-JIS (CP932).
#include <string_view>

#include "platform/code_page.h"

namespace tavrel::platform {

// The code page of a codeset name such as "UTF-8", "SJIS", "Shift_JIS" or "CP932".
CodePage CodePageFromCodeset(std::string_view codeset);
// The code page of a locale name such as "ja_JP.SJIS" or "de_DE.UTF-8@euro".
CodePage CodePageFromLocaleName(std::string_view locale_name);
// The code page of the user's character-type locale (LC_ALL, LC_CTYPE, LANG).
CodePage SystemCodePage();

}  // namespace tavrel::platform
