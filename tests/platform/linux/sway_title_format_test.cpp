// The texts sent to sway: a format that shows a text as written, where our text goes beside the window's
// own "%title", how the command quotes it for sway's parser, and when the config turns markup on.
#include "platform/linux/sway_title_format.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrel::platform::sway {
namespace {

const std::string kJoiner = "\xE2\x81\xA0";

struct LiteralCase {
  std::string text;
  bool markup;
  std::string format;
};

TEST(SwayLiteralFormatTest, ShowsTheTextAsWritten) {
  const LiteralCase cases[] = {
      {"  - AC 87% Charging", false, "  - AC 87% Charging"},
      {"  - AC 87% Charging", true, "  - AC 87&#37; Charging"},
      // Place-holders would be expanded: a WORD JOINER after the "%" keeps them apart, drawing nothing.
      {"%title", false, "%" + kJoiner + "title"},
      {"%app_id %class %instance %shell", false,
       "%" + kJoiner + "app_id %" + kJoiner + "class %" + kJoiner + "instance %" + kJoiner + "shell"},
      {"%Zz", false, "%" + kJoiner + "Zz"},
      {"100%", false, "100%"},
      {"%%", false, "%%"},
      {"%title", true, "&#37;title"},
      // Markup only where the config turns it on.
      {"<b>&amp;</b>", false, "<b>&amp;</b>"},
      {"<b>&amp;</b>", true, "&lt;b&gt;&amp;amp;&lt;/b&gt;"},
      // Quotes, backslashes and "$" are the command's business, not the format's.
      {"\"'\\$x", false, "\"'\\$x"},
      {"日本語 é", true, "日本語 é"},
      // What cannot be shown goes: control characters, and bytes that are not UTF-8 (a lone continuation
      // byte, a cut sequence, an overlong form, a surrogate, past U+10FFFF).
      {"a\nb\tc\x7F"
       "d",
       false, "abcd"},
      {std::string("a\0b", 3), false, "ab"},
      {"a\x80"
       "b\xE6\x97"
       "c\xC0\xAF"
       "d\xED\xA0\x80"
       "e\xF4\x90\x80\x80"
       "f",
       false, "abcdef"},
      {"\xF0\x9F\x94\x8B", false, "\xF0\x9F\x94\x8B"},
  };
  for (const LiteralCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LiteralFormat(c.text, c.markup), c.format);
  }
}

struct SpliceCase {
  const char* base;
  const char* own;
  const char* prefix;
  const char* inserted;
  const char* suffix;
  std::string format;
};

TEST(SwaySplicedFormatTest, KeepsTheOwnTitleLiveBesideOurText) {
  const SpliceCase cases[] = {
      // After or before the whole own title: "%title" stays, so a rename needs nothing from us.
      {"%title", "Editor", "Editor", " - AC 87%", "", "%title - AC 87%"},
      {"%title", "Editor", "", "AC ", "Editor", "AC %title"},
      {"%title", "", "", " - AC", "", "%title - AC"},
      // Inside the own title, or beside a title that is not the window's: the whole text, fixed.
      {"%title", "Editor", "Ed", "[x]", "itor", "Ed[x]itor"},
      {"%title", "Other", "Editor", " - AC", "", "Editor - AC"},
      {"%title", "%title", "%title", " x", "", "%title x"},
      {"%title", "%class", "%cl", "-", "ass", "%" + kJoiner + "cl-ass"},
      // The user's own base format keeps its other parts; our text goes where its "%title" is.
      {"%title (%app_id)", "Editor", "Editor", " - AC", "", "%title - AC (%app_id)"},
      {"[%shell] %title %title", "E", "E", "!", "", "[%shell] %title! %title"},
      {"%app_id", "E", "E", "!", "", "%app_id!"},
  };
  for (const SpliceCase& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " | " + c.own + " | " + c.prefix + " | " + c.inserted + " | " + c.suffix);
    EXPECT_EQ(SplicedFormat(c.base, c.own, c.prefix, c.inserted, c.suffix, false), c.format);
  }
}

struct CommandCase {
  std::string format;
  std::string command;
};

TEST(SwayTitleFormatCommandTest, QuotesForSwaysParser) {
  const CommandCase cases[] = {
      {"%title", R"([con_id=7] title_format "%title")"},
      {"%title  - AC 87% Charging; kill, exec x",
       R"([con_id=7] title_format "%title  - AC 87% Charging; kill, exec x")"},
      {"", R"([con_id=7] title_format "")"},
      // An unescaped '"' goes in single quotes of its own; one after a backslash is already escaped.
      {R"(a"b)", R"([con_id=7] title_format "a"'"'"b")"},
      {R"(a\"b)", R"([con_id=7] title_format "a\"b")"},
      {R"(a\\"b)", R"([con_id=7] title_format "a\\"'"'"b")"},
      {R"(it's)", R"([con_id=7] title_format "it's")"},
      // A trailing odd run of backslashes would escape the closing quote: it follows it instead.
      {R"(a\)", R"([con_id=7] title_format "a"\)"},
      {R"(a\\)", R"([con_id=7] title_format "a\\")"},
      {R"(a\\\)", R"([con_id=7] title_format "a"\\\)"},
      // "$" is doubled, except after exactly one backslash, which escapes it already.
      {"$x $$", R"([con_id=7] title_format "$$x $$$$")"},
      {R"(\$x)", R"([con_id=7] title_format "\$x")"},
      {R"(\\$x)", R"([con_id=7] title_format "\\$$x")"},
      {R"("$)", R"([con_id=7] title_format ""'"'"$$")"},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(TitleFormatCommand(7, c.format), c.command);
  }
}

struct ConfigCase {
  const char* config;
  bool markup;
};

TEST(SwayConfigMarkupTest, TheLastTopLevelFontLineDecides) {
  const ConfigCase cases[] = {
      {"", false},
      {"font monospace 10\n", false},
      {"font pango:monospace 10\n", true},
      {"  font\tpango:DejaVu Sans 9\n", true},
      {"font pango:monospace 10\nfont monospace 10\n", false},
      {"# font pango:monospace 10\n", false},
      {"bar {\n  font pango:monospace 10\n}\n", false},
      {"bar {\n  font monospace\n}\nfont pango:Sans 8", true},
      {"fonts pango:x\n", false},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.config);
    EXPECT_EQ(ConfigTurnsOnMarkup(c.config), c.markup);
  }
}

}  // namespace
}  // namespace tavrel::platform::sway
