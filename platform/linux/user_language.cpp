/*
 * Passes LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that order, to LanguageOfLocale, which picks
 * the language.
 */
#include "platform/user_language.h"

#include <cstdlib>

#include "platform/linux/locale_language.h"

namespace tavrel::platform {

using messages::Language;

namespace {

// An unset variable reads as empty.
std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

Language UserLanguage() {
  return LanguageOfLocale({Variable("LANGUAGE"), Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG")});
}

}  // namespace tavrel::platform
