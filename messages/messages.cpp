/*
 * Builds the message catalogue at compile time by expanding messages/message_rows.h, checks that
 * each row sits at the index of its id, and keeps the program-wide default language. MessageText
 * picks a row's column by language, FormatPattern fills a pattern's "%s" placeholders from left to
 * right, and FormatText joins the two.
 */
#include "messages/messages.h"

#include <array>
#include <cstddef>

#include "messages/usage_texts.h"

namespace tavrel::messages {

namespace {

// The element type and count are deduced from the expansion, so adding a row needs no size here;
// #id turns each id into its name.
constexpr std::array kRows{
#define TAVREL_MESSAGE(id, original, english) MessageRow{MessageId::id, #id, original, english},
#include "messages/message_rows.h"
#undef TAVREL_MESSAGE
};

// Lookups index the rows by id, so the expansion must keep the order of MessageId.
constexpr bool RowsFollowIds() {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (static_cast<std::size_t>(kRows[i].id) != i) return false;
  }
  return true;
}
static_assert(RowsFollowIds(), "the rows must follow the order of MessageId");

// One program, one language: chosen once at start-up, before any text is made.
Language g_message_language = Language::Original;

}  // namespace

// Defaults that call MessageLanguage() are evaluated at each call, so a change here reaches every
// later text asked for without a language.
void SetMessageLanguage(Language language) { g_message_language = language; }

Language MessageLanguage() { return g_message_language; }

std::span<const MessageRow> MessageRows() { return kRows; }

std::string_view MessageText(MessageId id, Language language) {
  // Indexing by the id's value is valid only because of the static_assert above.
  const MessageRow& row = kRows[static_cast<std::size_t>(id)];
  return language == Language::English ? row.english : row.original;
}

// Example: "%s (%s%)" with {"Charging", "80"}: the first search finds 0, the second starts at 2
// and finds 4, and the lone "%" before ")" is copied as text, giving "Charging (80%)".
std::string FormatPattern(std::string_view pattern, std::span<const std::string_view> words) {
  constexpr std::string_view kPlaceholder = "%s";
  std::string out;
  std::size_t from = 0;
  for (std::string_view word : words) {
    const std::size_t at = pattern.find(kPlaceholder, from);
    // When there are more words than placeholders, the remaining words are dropped.
    if (at == std::string_view::npos) break;
    out.append(pattern.substr(from, at - from));
    out.append(word);
    from = at + kPlaceholder.size();
  }
  out.append(pattern.substr(from));
  return out;
}

std::string FormatPattern(std::string_view pattern, std::initializer_list<std::string_view> words) {
  return FormatPattern(pattern, std::span(words.begin(), words.size()));
}

std::string FormatText(MessageId id, std::span<const std::string_view> words, Language language) {
  return FormatPattern(MessageText(id, language), words);
}

std::string FormatText(MessageId id, std::initializer_list<std::string_view> words, Language language) {
  return FormatPattern(MessageText(id, language), words);
}

}  // namespace tavrel::messages
