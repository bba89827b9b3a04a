#include "messages/messages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

namespace tavrel::messages {
namespace {

struct FormatCase {
  std::string_view pattern;
  std::initializer_list<std::string_view> words;
  std::string_view expected;
};

TEST(FormatPattern, ReplacesThePatternsPlaceholdersInOrder) {
  const FormatCase cases[] = {
      {"文法エラーです[%s]", {"x"}, "文法エラーです[x]"},
      {"[%s]", {""}, "[]"},
      {"%s", {"word"}, "word"},
      // One word fills the first placeholder only.
      {"a%sb%sc", {"X"}, "aXb%sc"},
      // An inserted "%s" is text, never a placeholder for the next word.
      {"[%s]", {"%s"}, "[%s]"},
      {"[%s] (%s)", {"p%s", "detail"}, "[p%s] (detail)"},
      {"%s%s", {"%s", "%s"}, "%s%s"},
      // Without a placeholder the pattern stands as it is.
      {"定義エラーです", {"x"}, "定義エラーです"},
      {"", {"x"}, ""},
      // Placeholders without a word stay; words without a placeholder are dropped.
      {"[%s]", {}, "[%s]"},
      {"[%s] (%s)", {"a"}, "[a] (%s)"},
      {"[%s]", {"a", "b"}, "[a]"},
      // Only "%s" is a placeholder.
      {"100% %d %", {"x"}, "100% %d %"},
      {"%%s", {"x"}, "%x"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatPattern(c.pattern, c.words), c.expected) << c.pattern;
  }
}

// Counted here on its own, as a translator would count them.
std::size_t Placeholders(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("%s"); at != std::string_view::npos; at = text.find("%s", at + 2)) ++count;
  return count;
}

TEST(MessageCatalogue, EveryRowHasBothTextsWithTheSamePlaceholders) {
  ASSERT_FALSE(MessageRows().empty());
  for (const MessageRow& row : MessageRows()) {
    EXPECT_FALSE(row.name.empty());
    EXPECT_FALSE(row.original.empty()) << row.name;
    EXPECT_FALSE(row.english.empty()) << row.name;
    EXPECT_EQ(Placeholders(row.original), Placeholders(row.english)) << row.name;
    // Printed with the C functions, so each text must end at its NUL.
    EXPECT_EQ(row.original.data()[row.original.size()], '\0') << row.name;
    EXPECT_EQ(row.english.data()[row.english.size()], '\0') << row.name;
  }
}

TEST(MessageCatalogue, IdsAndNamesAreDistinctAndLookedUpById) {
  std::set<MessageId> ids;
  std::set<std::string_view> names;
  for (const MessageRow& row : MessageRows()) {
    EXPECT_TRUE(ids.insert(row.id).second) << row.name;
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_EQ(MessageText(row.id), row.original) << row.name;
    EXPECT_EQ(MessageText(row.id, Language::Original), row.original) << row.name;
    EXPECT_EQ(MessageText(row.id, Language::English), row.english) << row.name;
  }
}

TEST(MessageCatalogue, TextsWithoutALanguageSpeakTheProgramsChoice) {
  ASSERT_EQ(MessageLanguage(), Language::Original);
  SetMessageLanguage(Language::English);
  for (const MessageRow& row : MessageRows()) {
    EXPECT_EQ(MessageText(row.id), row.english) << row.name;
    EXPECT_EQ(MessageText(row.id, Language::Original), row.original) << row.name;
  }
  EXPECT_EQ(FormatText(MessageId::FileOpen, {"/a", "open: ENOENT"}), "Cannot open the file [/a] (open: ENOENT)");
  SetMessageLanguage(Language::Original);
  EXPECT_EQ(FormatText(MessageId::FileOpen, {"/a", "x"}), "ファイル[/a]を開けません (x)");
}

TEST(MessageCatalogue, FormatsAnEntryInEitherLanguage) {
  EXPECT_EQ(FormatText(MessageId::FileOpen, {"/a%s", "open: ENOENT"}), "ファイル[/a%s]を開けません (open: ENOENT)");
  EXPECT_EQ(FormatText(MessageId::FileOpen, {"/a", "open: ENOENT"}, Language::English),
            "Cannot open the file [/a] (open: ENOENT)");
  EXPECT_EQ(FormatText(MessageId::DivByZero), "ゼロによる除算");
  EXPECT_EQ(FormatText(MessageId::DivByZero, {}, Language::English), "Division by zero");
}

}  // namespace
}  // namespace tavrel::messages
