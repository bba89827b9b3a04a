#pragma once
// Which column of the message catalogue a locale setting asks for.
#include <string_view>

#include "messages/messages.h"

namespace tavrel::platform {

// The message-locale variables of the environment, empty when unset.
struct LocaleVariables {
  std::string_view language;  // LANGUAGE: a colon-separated list of preferences
  std::string_view lc_all;
  std::string_view lc_messages;
  std::string_view lang;
};

// The first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG that says anything decides,
// whether or not that locale is installed: Japanese ("ja", "ja_JP.UTF-8", ...) and the C and POSIX
// locales ("C.UTF-8" included; nothing set at all is the C locale) read the original texts, every other
// language the English ones.
messages::Language LanguageOfLocale(const LocaleVariables& variables);

}  // namespace tavrel::platform
