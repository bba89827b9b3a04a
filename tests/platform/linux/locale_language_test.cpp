// Which texts a locale setting chooses: one row per setting of the four variables.
#include "platform/linux/locale_language.h"

#include <gtest/gtest.h>

namespace tavrel::platform {

using messages::Language;
namespace {

struct Case {
  LocaleVariables variables;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
  Language expected;
};

constexpr Language kOriginal = Language::Original;
constexpr Language kEnglish = Language::English;

TEST(LocaleLanguageTest, FirstVariableThatSaysSomethingDecides) {
  const Case cases[] = {
      // Nothing set is the C locale.
      {{"", "", "", ""}, kOriginal},
      // Japanese in any spelling, installed or not.
      {{"", "", "", "ja_JP.UTF-8"}, kOriginal},
      {{"", "", "", "ja"}, kOriginal},
      {{"", "", "", "ja_JP.eucJP"}, kOriginal},
      {{"", "", "", "ja_JP@cjknarrow"}, kOriginal},
      {{"", "", "", "ja-JP"}, kOriginal},
      // C and POSIX, with or without a codeset.
      {{"", "", "", "C"}, kOriginal},
      {{"", "", "", "C.UTF-8"}, kOriginal},
      {{"", "", "", "C.utf8"}, kOriginal},
      {{"", "", "", "POSIX"}, kOriginal},
      // Every other language reads English, including languages that merely start like "ja" or "C".
      {{"", "", "", "en_US.UTF-8"}, kEnglish},
      {{"", "", "", "de_DE.UTF-8"}, kEnglish},
      {{"", "", "", "fr"}, kEnglish},
      {{"", "", "", "jv_ID"}, kEnglish},
      {{"", "", "", "ca_ES.UTF-8"}, kEnglish},
      {{"", "", "", "cs_CZ"}, kEnglish},
      // The order: LANGUAGE, then LC_ALL, then LC_MESSAGES, then LANG.
      {{"en_GB", "ja_JP.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8"}, kEnglish},
      {{"ja", "C", "en_US.UTF-8", "en_US.UTF-8"}, kOriginal},
      {{"", "en_US.UTF-8", "ja_JP.UTF-8", "C"}, kEnglish},
      {{"", "C.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8"}, kOriginal},
      {{"", "", "ja_JP.UTF-8", "en_US.UTF-8"}, kOriginal},
      {{"", "", "fr_FR.UTF-8", "ja_JP.UTF-8"}, kEnglish},
      {{"", "", "", "de_DE.UTF-8"}, kEnglish},
      // LANGUAGE is a list of preferences: its first entry counts, empty entries are skipped, and a
      // list without any entry says nothing.
      {{"de:ja", "", "", "ja_JP.UTF-8"}, kEnglish},
      {{"ja:de", "", "", "en_US.UTF-8"}, kOriginal},
      {{":fr:ja", "", "", "ja_JP.UTF-8"}, kEnglish},
      {{"::", "", "", "en_US.UTF-8"}, kEnglish},
      {{":", "", "", "ja_JP.UTF-8"}, kOriginal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LanguageOfLocale(c.variables), c.expected)
        << "LANGUAGE=" << c.variables.language << " LC_ALL=" << c.variables.lc_all
        << " LC_MESSAGES=" << c.variables.lc_messages << " LANG=" << c.variables.lang;
  }
}

}  // namespace
}  // namespace tavrel::platform
