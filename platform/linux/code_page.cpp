/*
 * Finds the code page of the user's character-type locale. Codeset names are compared after
 * upper-casing them and dropping dashes and underscores. Only the listed Shift-JIS aliases give
 * Shift-JIS; every other codeset, known or not, counts as UTF-8.
 */
#include "platform/linux/code_page.h"

#include <langinfo.h>
#include <locale.h>

#include <string>

#include "platform/linux/locale_environment.h"

namespace tavrel::platform {

CodePage CodePageFromCodeset(std::string_view codeset) {
  std::string folded;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    // Folding makes the spellings equal: "Shift_JIS" becomes "SHIFTJIS" and "utf-8" becomes
    // "UTF8".
    folded.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  for (const char* sjis : {"SJIS", "SHIFTJIS", "CP932", "WINDOWS31J", "MSKANJI", "IBM943"}) {
    if (folded == sjis) return CodePage::ShiftJis;
  }
  return CodePage::Utf8;
}

CodePage CodePageFromLocaleName(std::string_view locale_name) {
  const auto dot = locale_name.find('.');
  if (dot == std::string_view::npos) return CodePage::Utf8;
  std::string_view codeset = locale_name.substr(dot + 1);
  // The @modifier is dropped, so "de_DE.UTF-8@euro" gives "UTF-8". A name without a dot, such as
  // "C", is UTF-8.
  if (const auto at = codeset.find('@'); at != std::string_view::npos) codeset = codeset.substr(0, at);
  return CodePageFromCodeset(codeset);
}

CodePage SystemCodePage() {
  const std::string_view name = LocaleFromEnvironment({"LC_ALL", "LC_CTYPE", "LANG"});
  if (name.empty()) return CodePage::Utf8;
  // An installed locale knows its codeset; for one that is not installed its name has to do.
  if (locale_t loc = newlocale(LC_CTYPE_MASK, std::string(name).c_str(), static_cast<locale_t>(nullptr))) {
    const std::string codeset = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
    // That codeset is what glibc reports for an ASCII locale, which says nothing useful here, so
    // the locale name decides instead.
    if (codeset != "ANSI_X3.4-1968") return CodePageFromCodeset(codeset);
  }
  return CodePageFromLocaleName(name);
}

}  // namespace tavrel::platform
