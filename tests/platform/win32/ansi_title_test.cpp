// The correspondence between a UTF-16 title and the ANSI bytes the caption overlay cuts, in fixed code
// pages (not the system's), without windows.
#include "platform/win32/ansi_title.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrel::platform {
namespace {

constexpr unsigned int kWestern = 1252;
constexpr unsigned int kShiftJis = 932;
constexpr unsigned int kUtf8 = 65001;

const std::wstring kJapanese = L"\u65e5\u672c\u8a9e Editor";  // 日本語 Editor
const std::wstring kEmoji = L"\U0001F600 Mail";               // a surrogate pair
const std::string kJapaneseSjis = "\x93\xfa\x96\x7b\x8c\xea Editor";

TEST(AnsiTitle, BytesAreTheCodePagesAndEveryCharacterComesBack) {
  struct Case {
    unsigned int code_page;
    std::wstring wide;
    std::string bytes;
  };
  const Case cases[] = {
      {kWestern, L"Editor", "Editor"},          {kWestern, L"caf\u00e9 \u201aok\u201a", "caf\xe9 \x82ok\x82"},
      {kWestern, kJapanese, "??? Editor"},      {kShiftJis, kJapanese, kJapaneseSjis},
      {kUtf8, kEmoji, "\xf0\x9f\x98\x80 Mail"}, {kWestern, L"", ""},
  };
  for (const Case& c : cases) {
    const AnsiTitle title = AnsiTitle::FromWide(c.wide, c.code_page);
    EXPECT_EQ(title.Bytes(), c.bytes) << c.code_page;
    // The whole byte text, and every cut at a character boundary, gives the window's own characters.
    EXPECT_EQ(title.Prefix(c.bytes, c.code_page).Wide(), c.wide) << c.code_page;
    EXPECT_EQ(title.Suffix(c.bytes, c.code_page).Wide(), c.wide) << c.code_page;
  }
  // A pair the code page lacks is one character: the cut after its bytes keeps both units.
  const AnsiTitle emoji = AnsiTitle::FromWide(kEmoji, kWestern);
  const std::size_t pair_bytes = emoji.Bytes().size() - 5;
  EXPECT_EQ(emoji.Prefix(emoji.Bytes().substr(0, pair_bytes), kWestern).Wide(), kEmoji.substr(0, 2));
  EXPECT_EQ(emoji.Suffix(emoji.Bytes().substr(pair_bytes), kWestern).Wide(), L" Mail");
}

TEST(AnsiTitle, CutsKeepTheAgreeingPartAndReadTheRestInTheCodePage) {
  struct Case {
    const char* what;
    unsigned int code_page;
    std::wstring own;
    bool prefix;  // else suffix
    std::string cut;
    std::wstring expected;  // for a cut inside a character, only what the result begins (ends) with
    wchar_t split = 0;      // the character the cut goes through
  };
  const Case cases[] = {
      {"prefix at a boundary", kWestern, kJapanese, true, "??? Ed", L"\u65e5\u672c\u8a9e Ed"},
      {"suffix at a boundary", kWestern, kJapanese, false, "? Editor", L"\u8a9e Editor"},
      {"prefix that goes on", kWestern, kJapanese, true, "??? Editor [2]", kJapanese + L" [2]"},
      {"suffix that starts earlier", kWestern, kJapanese, false, "[2] ??? Editor", L"[2] " + kJapanese},
      {"prefix that departs", kWestern, kJapanese, true, "?? \xe9", L"\u65e5\u672c \u00e9"},
      {"nothing agrees", kWestern, kJapanese, true, "Mail", L"Mail"},
      {"prefix inside a double-byte character", kShiftJis, kJapanese, true, "\x93\xfa\x96\x7b\x8c", L"\u65e5\u672c",
       L'\u8a9e'},
      {"suffix inside a double-byte character", kShiftJis, kJapanese, false, "\xea Editor", L" Editor", L'\u8a9e'},
      {"prefix inside a four-byte character", kUtf8, kEmoji, true, "\xf0\x9f\x98", L"", kEmoji[0]},
  };
  for (const Case& c : cases) {
    const AnsiTitle own = AnsiTitle::FromWide(c.own, c.code_page);
    const AnsiTitle cut = c.prefix ? own.Prefix(c.cut, c.code_page) : own.Suffix(c.cut, c.code_page);
    EXPECT_EQ(cut.Bytes(), c.cut) << c.what;
    if (c.split == 0) {
      EXPECT_EQ(cut.Wide(), c.expected) << c.what;
      continue;
    }
    // The whole characters on the agreeing side are the window's own; the bytes left of the split one
    // are whatever the code page makes of them, never that character.
    const std::wstring& wide = cut.Wide();
    ASSERT_GE(wide.size(), c.expected.size()) << c.what;
    EXPECT_EQ(c.prefix ? wide.substr(0, c.expected.size()) : wide.substr(wide.size() - c.expected.size()), c.expected)
        << c.what;
    EXPECT_EQ(wide.find(c.split), std::wstring::npos) << c.what;
  }
}

// What the desktop writes: the window's prefix, our text from the byte side, the window's suffix; and
// the next cut of that, as the overlay makes it.
TEST(AnsiTitle, ASplicedTitleKeepsTheWindowsPartsThroughTheNextCut) {
  const std::wstring own = L"\u65e5\u672c\u8a9e \U0001F600 [2]";
  const AnsiTitle current = AnsiTitle::FromWide(own, kWestern);
  const std::string bytes = current.Bytes();
  const std::size_t cut = bytes.find(" [2]");
  AnsiTitle spliced = current.Prefix(bytes.substr(0, cut), kWestern);
  spliced.Append(AnsiTitle::FromBytes("  - AC 87%", kWestern)).Append(current.Suffix(bytes.substr(cut), kWestern));
  EXPECT_EQ(spliced.Wide(), L"\u65e5\u672c\u8a9e \U0001F600  - AC 87% [2]");
  EXPECT_EQ(spliced.Bytes(), bytes.substr(0, cut) + "  - AC 87% [2]");
  // Our text is one piece: a cut inside it keeps what is before it and reads the rest.
  EXPECT_EQ(spliced.Prefix(bytes.substr(0, cut) + "  - AC", kWestern).Wide(), L"\u65e5\u672c\u8a9e \U0001F600  - AC");
  EXPECT_EQ(spliced.Prefix(bytes.substr(0, cut), kWestern).Wide(), L"\u65e5\u672c\u8a9e \U0001F600");
  EXPECT_EQ(spliced.Suffix(" [2]", kWestern).Wide(), L" [2]");

  // Our text taken out again, the window's own suffix kept: both ends are the window's own, also where
  // the end of what is left agrees with the start of what went (the blank).
  const std::string without = bytes.substr(0, cut) + " [2]";
  EXPECT_EQ(spliced.Rewritten(without, kWestern).Wide(), own);
  EXPECT_EQ(spliced.Rewritten(without, kWestern).Bytes(), without);
  const std::string end_only = bytes.substr(0, cut);
  EXPECT_EQ(spliced.Rewritten(end_only, kWestern).Wide(), L"\u65e5\u672c\u8a9e \U0001F600");
  const std::string other_middle = bytes.substr(0, cut) + " X [2]";
  EXPECT_EQ(spliced.Rewritten(other_middle, kWestern).Wide(), L"\u65e5\u672c\u8a9e \U0001F600 X [2]");
}

}  // namespace
}  // namespace tavrel::platform
