#include "platform/user_language.h"

#include "platform/win32/windows_api.h"

namespace tavrel::platform {

using messages::Language;

// The language of the user's Windows interface: what a Windows user expects every program to speak.
Language UserLanguage() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::Original : Language::English;
}

}  // namespace tavrel::platform
