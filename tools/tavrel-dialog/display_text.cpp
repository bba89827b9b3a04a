/*
 * Converts between the locale's code page and the UTF-8 GTK needs; a Shift_JIS locale, read as
 * CP932, is the only non-UTF-8 case.
 */
#include "tools/tavrel-dialog/display_text.h"

#include <glib.h>

#include <memory>

namespace tavrel::dialog {

namespace {

struct GFreeDeleter {
  void operator()(gchar* p) const { g_free(p); }
};
using GString = std::unique_ptr<gchar, GFreeDeleter>;

// The locale's codeset when it is Shift_JIS in one of its spellings; UTF-8 is the default otherwise.
bool LocaleIsShiftJis() {
  const char* charset = nullptr;
  // g_get_charset returns TRUE for a UTF-8 locale.
  if (g_get_charset(&charset)) return false;
  for (const char* name : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"}) {
    if (g_ascii_strcasecmp(charset, name) == 0) return true;
  }
  return false;
}

}  // namespace

std::string ToDisplayText(const std::string& bytes) {
  const auto length = static_cast<gssize>(bytes.size());
  if (LocaleIsShiftJis()) {
    GString converted(
        g_convert_with_fallback(bytes.data(), length, "UTF-8", "CP932", "\xEF\xBF\xBD", nullptr, nullptr, nullptr));
    // Input that is not valid CP932 makes the conversion fail, and the bytes are then treated as
    // UTF-8 below.
    if (converted) return converted.get();
  }
  GString valid(g_utf8_make_valid(bytes.data(), length));
  return valid.get();
}

std::string FromDisplayText(const std::string& utf8) {
  if (!LocaleIsShiftJis()) return utf8;
  // Characters CP932 cannot hold become "?"; if the conversion fails outright, the UTF-8 is
  // returned unchanged.
  GString converted(g_convert_with_fallback(utf8.data(), static_cast<gssize>(utf8.size()), "CP932", "UTF-8", "?",
                                            nullptr, nullptr, nullptr));
  return converted ? std::string(converted.get()) : utf8;
}

}  // namespace tavrel::dialog
