// What an ending script error prints and shows: the compilers' form with the line and a caret, the
// forms without a place and with a place in a text the host ran, and the error box's line.
#include "app/error_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using platform::CodePage;

// A script error of this message at these places, as the script loop hands it on.
EScriptFailure Failure(const std::string& message, korvo::TTextPlace in_source, korvo::TTextPlace in_run_text,
                       const korvo::TStrings& source, CodePage code_page = CodePage::Utf8) {
  korvo::EScriptError error(message);
  error.Place().InSource = in_source;
  error.Place().InRunText = in_run_text;
  return EScriptFailure(error, "s.krv", source, code_page);
}

TEST(ErrorText, PrintsTheCompilersFormWithLineAndCaret) {
  const korvo::TStrings source = {"BEGIN", "  x := 1 div 0;"};
  EXPECT_EQ(PrintedErrorText(Failure("ゼロによる除算", {2, 10, 9}, {}, source), "tavrel", 100),
            "s.krv:2:10: ゼロによる除算\n  x := 1 div 0;\n         ^\n");
}

TEST(ErrorText, FormsWithoutAPlaceOrInARunText) {
  const korvo::TStrings source = {"x := Calc('1 + nope');"};
  EXPECT_EQ(PrintedErrorText(Failure("m", {}, {}, source), "tavrel", 100), "s.krv: m\n");
  EXPECT_EQ(PrintedErrorText(Failure("m", {}, {1, 5, 4}, source), "tavrel", 100),
            "s.krv: in text run by the host, 1:5: m\n");
  EXPECT_EQ(PrintedErrorText(Failure("m", {1, 6, 5}, {1, 5, 4}, source), "tavrel", 100),
            "s.krv:1:6: in text run by the host, 1:5: m\nx := Calc('1 + nope');\n     ^\n");
  // Any other error keeps the program's name.
  EXPECT_EQ(PrintedErrorText(std::runtime_error("no display"), "tavrel", 100), "tavrel: no display\n");
}

TEST(ErrorText, APlaceAtTheEndOfTheLineHasItsCaretBehindIt) {
  EXPECT_EQ(PrintedErrorText(Failure("m", {1, 4, 3}, {}, {"a +"}), "tavrel", 100), "s.krv:1:4: m\na +\n   ^\n");
}

TEST(ErrorText, ShiftJisLinesKeepTheirBytesAndCountCharacters) {
  // Two double-byte characters, then the place: column 8, and under them the caret moves by their
  // width, two columns each.
  const std::string line = "'\x82\xA0\x82\xA2' + y";
  EXPECT_EQ(PrintedErrorText(Failure("m", {1, 8, 9}, {}, {line}, CodePage::ShiftJis), "tavrel", 100),
            "s.krv:1:8: m\n" + line + "\n         ^\n");
}

struct CaretCase {
  std::string line;
  std::size_t offset;
  std::string caret;
};

// The caret stands under its character as a terminal draws the line: wide and fullwidth characters
// take two columns, combining marks none, tabs stay tabs, and a byte that is no UTF-8 (shown as
// U+FFFD) one.
TEST(ErrorText, TheCaretCountsColumnsAsTheTerminalDrawsThem) {
  const CaretCase cases[] = {
      {"result := '\xE3\x81\x82\xE3\x81\x84' + x", 21, std::string(19, ' ') + "^"},
      {"'\xEF\xBC\xA1' + x", 8, std::string(7, ' ') + "^"},
      {"'e\xCC\x81' + x", 8, std::string(6, ' ') + "^"},
      {"\t'\xE3\x81\x82' + x", 9, "\t" + std::string(7, ' ') + "^"},
      {"'\x80\xE3' + x", 7, std::string(7, ' ') + "^"},
  };
  for (const CaretCase& c : cases) {
    const std::string printed =
        PrintedErrorText(Failure("m", {1, 1, static_cast<std::uint32_t>(c.offset)}, {}, {c.line}), "tavrel", 100);
    EXPECT_EQ(printed.substr(printed.rfind('\n', printed.size() - 2) + 1), c.caret + "\n") << c.line;
  }
}

TEST(ErrorText, TheErrorBoxAddsTheScriptsLine) {
  const korvo::TStrings source = {"BEGIN", "\tresult := Nope;"};
  EXPECT_EQ(ShownErrorText(Failure("変数または関数は定義されていません[Nope]", {2, 12, 11}, {}, source)),
            "変数または関数は定義されていません[Nope]\ns.krv, line 2:  result := Nope;");
  EXPECT_EQ(ShownErrorText(Failure("m", {}, {1, 1, 0}, source)), "m");
  EXPECT_EQ(ShownErrorText(std::runtime_error("no display")), "no display");
}

TEST(ErrorText, LongLinesAreCutAroundThePlace) {
  const std::string line = std::string(150, 'a') + " + Nope + " + std::string(150, 'b');
  const std::string printed = PrintedErrorText(Failure("m", {1, 154, 153}, {}, {line}), "tavrel", 40);
  const std::size_t first = printed.find('\n');
  const std::size_t second = printed.find('\n', first + 1);
  const std::string shown = printed.substr(first + 1, second - first - 1);
  const std::string caret = printed.substr(second + 1, printed.size() - second - 2);
  const std::string cut = "\xE2\x80\xA6";
  ASSERT_EQ(shown.substr(0, 3), cut);
  ASSERT_EQ(shown.substr(shown.size() - 3), cut);
  // 40 columns: the two cut marks are one column each.
  EXPECT_LE(shown.size() - 4, 40u);
  // Under the caret (counted in columns; the leading mark is one) stands the name.
  EXPECT_EQ(shown.substr(caret.find('^') + 2, 4), "Nope");
}

}  // namespace
}  // namespace tavrel
