#pragma once
// The ANSI code page of the system, as the character-length rule of the engine's searches needs it.
#include "platform/code_page.h"

namespace tavrel::platform {

// The rule for a Windows code page number such as 932, 1252 or 65001.
CodePage CodePageFromAnsiCodePage(unsigned int code_page);
// The rule for GetACP().
CodePage SystemCodePage();

}  // namespace tavrel::platform
