/*
 * Tests IcuCollator, which orders two byte strings by a locale's collation after decoding them
 * from a code page. It also tests the helpers that turn locale names and codesets into ICU locale
 * names and code pages. Table rows cover case order, an accent that sorts differently by locale, a
 * locale with codeset and modifier, and an invalid byte. Other tests show the locale and code page
 * following LC_ALL, LC_CTYPE and LANG, and ICU being loaded only at the first comparison. They
 * also show the script's CompareStr going through the collator while its "<" operator compares
 * bytes.
 */
#include "platform/linux/icu_collator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux/code_page.h"
#include "script/korvo.h"
#include "tests/case_names.h"

namespace tavrel::platform {
namespace {

// One row: the locale, two strings, and the expected sign of their comparison as -1, 0 or 1.
struct CollationCase {
  std::string locale;
  std::string a;
  std::string b;
  int expected;
};

class Collation : public testing::TestWithParam<CollationCase> {};

TEST_P(Collation, Compares) {
  IcuCollator collator(CodePage::Utf8, GetParam().locale);
  EXPECT_EQ(collator.Compare(GetParam().a, GetParam().b), GetParam().expected)
      << GetParam().locale << ": " << GetParam().a << " / " << GetParam().b;
}

// The rows show lowercase "a" before "A" in en_US. The same "ä" sorts before "z" in English but
// after it in Swedish. "C" still puts "a" before "B", unlike a byte order. The last row passes a
// byte that is not valid UTF-8 on both sides, and the two must still compare equal.
INSTANTIATE_TEST_SUITE_P(Cases, Collation,
                         testing::Values(CollationCase{"en_US", "a", "a", 0}, CollationCase{"en_US", "a", "b", -1},
                                         CollationCase{"en_US", "b", "a", 1}, CollationCase{"en_US", "a", "B", -1},
                                         CollationCase{"en_US", "B", "a", 1}, CollationCase{"en_US", "a", "A", -1},
                                         CollationCase{"en_US", "A", "a", 1}, CollationCase{"en_US", "", "a", -1},
                                         CollationCase{"en_US.UTF-8", "\xC3\xA4", "z", -1},
                                         CollationCase{"sv_SE.UTF-8", "\xC3\xA4", "z", 1},
                                         CollationCase{"de_DE.UTF-8@euro", "\xC3\xA4", "b", -1},
                                         CollationCase{"C", "a", "B", -1},
                                         CollationCase{"ja_JP", "\xE3\x81\x82", "\xE3\x81\x84", -1},
                                         CollationCase{"en_US", "\xFF", "\xFF", 0}),
                         [](const testing::TestParamInfo<CollationCase>& info) {
                           const CollationCase& c = info.param;
                           // Each row's name is made by RowName from its index, locale and both
                           // strings.
                           return test_names::RowName(info.index, c.locale + " " + c.a + " " + c.b);
                         });

TEST(Collation, DecodesShiftJis) {
  IcuCollator collator(CodePage::ShiftJis, "ja_JP");
  EXPECT_EQ(collator.Compare("\x82\xA0", "\x82\xA2"), -1);  // あ before い
  EXPECT_EQ(collator.Compare("\x82\xA2", "\x82\xA0"), 1);
  // Plain ASCII in a Shift_JIS collator orders as it does under UTF-8.
  EXPECT_EQ(collator.Compare("a", "B"), -1);
  EXPECT_EQ(collator.Compare("\x82\xA0", "\x82\xA0"), 0);
}

// With no locale given the collator takes LC_ALL, and LocaleName reports it without its codeset,
// "sv_SE".
TEST(Collation, TakesTheLocaleFromTheEnvironment) {
  setenv("LC_ALL", "sv_SE.UTF-8", 1);
  IcuCollator swedish(CodePage::Utf8);
  EXPECT_EQ(swedish.Compare("\xC3\xA4", "z"), 1);
  EXPECT_EQ(swedish.LocaleName(), "sv_SE");
  setenv("LC_ALL", "en_US.UTF-8", 1);
  IcuCollator english(CodePage::Utf8);
  EXPECT_EQ(english.Compare("\xC3\xA4", "z"), -1);
  unsetenv("LC_ALL");
}

// CompareStr goes through services.Collator, so 'a' comes before 'B' and gives -1. The "<"
// operator compares bytes: 'a' is 0x61 and 'B' is 0x42, so it gives 0 (false).
TEST(Collation, CompareStrUsesTheLocaleWhileOperatorsCompareBytes) {
  IcuCollator collator(CodePage::Utf8, "en_US");
  korvo::TKorvoServices services;
  services.Collator = &collator;
  korvo::TKorvo k(services);
  EXPECT_EQ(k.EvalInteger("CompareStr('a', 'B')"), -1);
  EXPECT_EQ(k.EvalInteger("'a' < 'B'"), 0);
  EXPECT_EQ(k.EvalInteger("CompareStr('a', 'a')"), 0);
}

// Reads this process's memory map and reports whether any mapped file name contains "libicu".
bool IcuMapped() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libicu") != std::string::npos;
}

// In a process of its own: other tests of this program may already have loaded ICU.
TEST(Collation, LoadsIcuOnlyOnTheFirstComparison) {
  // The threadsafe style re-executes the test program for the death test, so the child starts
  // without any ICU that earlier tests loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child prints its three probes on stderr, and the expected text requires ICU to be absent
  // at start and after construction but present after Compare.
  EXPECT_EXIT(
      {
        const bool at_start = IcuMapped();
        IcuCollator collator(CodePage::Utf8, "en_US");
        const bool constructed = IcuMapped();
        const int result = collator.Compare("a", "B");
        std::fprintf(stderr, "at start %d, constructed %d, compared %d, result %d\n", at_start, constructed,
                     IcuMapped(), result);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "at start 0, constructed 0, compared 1, result -1");
}

// Everything from '.' or '@' is dropped, and C and POSIX give the empty name, even with a codeset.
TEST(IcuLocale, DropsCodesetAndModifier) {
  EXPECT_EQ(IcuLocaleName("de_DE.UTF-8@euro"), "de_DE");
  EXPECT_EQ(IcuLocaleName("ja_JP"), "ja_JP");
  EXPECT_EQ(IcuLocaleName("C.UTF-8"), "");
  EXPECT_EQ(IcuLocaleName("POSIX"), "");
}

// The Shift_JIS spellings shown (SJIS, Shift_JIS, cp932, WINDOWS-31J) give ShiftJis. EUC-JP, UTF-8
// and a name without a codeset give Utf8.
TEST(SystemCodePage, FromLocaleNamesAndCodesets) {
  EXPECT_EQ(CodePageFromLocaleName("ja_JP.SJIS"), CodePage::ShiftJis);
  EXPECT_EQ(CodePageFromLocaleName("ja_JP.Shift_JIS@x"), CodePage::ShiftJis);
  EXPECT_EQ(CodePageFromLocaleName("ja_JP.UTF-8"), CodePage::Utf8);
  EXPECT_EQ(CodePageFromLocaleName("ja_JP"), CodePage::Utf8);
  EXPECT_EQ(CodePageFromLocaleName("C"), CodePage::Utf8);
  EXPECT_EQ(CodePageFromCodeset("cp932"), CodePage::ShiftJis);
  EXPECT_EQ(CodePageFromCodeset("WINDOWS-31J"), CodePage::ShiftJis);
  EXPECT_EQ(CodePageFromCodeset("EUC-JP"), CodePage::Utf8);
}

// Worked: LANG alone gives ShiftJis, then LC_CTYPE overrides LANG, then LC_ALL overrides both.
// With all three unset the result is Utf8.
TEST(SystemCodePage, FollowsTheEnvironment) {
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  setenv("LANG", "ja_JP.SJIS", 1);
  EXPECT_EQ(SystemCodePage(), CodePage::ShiftJis);
  setenv("LC_CTYPE", "C.UTF-8", 1);
  EXPECT_EQ(SystemCodePage(), CodePage::Utf8);
  setenv("LC_ALL", "ja_JP.CP932", 1);
  EXPECT_EQ(SystemCodePage(), CodePage::ShiftJis);
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  unsetenv("LANG");
  EXPECT_EQ(SystemCodePage(), CodePage::Utf8);
}

}  // namespace
}  // namespace tavrel::platform
