#include "platform/linux/locale_language.h"

namespace tavrel::platform {

using messages::Language;

namespace {

// The first non-empty entry of a colon-separated list.
std::string_view FirstEntry(std::string_view list) {
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (!entry.empty()) return entry;
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return {};
}

// The language part of a locale name: "ja" of "ja_JP.UTF-8@euro", "C" of "C.UTF-8".
std::string_view LanguagePart(std::string_view locale) { return locale.substr(0, locale.find_first_of("_.@-")); }

}  // namespace

Language LanguageOfLocale(const LocaleVariables& variables) {
  std::string_view locale = FirstEntry(variables.language);
  for (std::string_view next : {variables.lc_all, variables.lc_messages, variables.lang}) {
    if (!locale.empty()) break;
    locale = next;
  }
  const std::string_view language = LanguagePart(locale);
  if (language.empty() || language == "ja" || language == "C" || language == "POSIX") return Language::Original;
  return Language::English;
}

}  // namespace tavrel::platform
