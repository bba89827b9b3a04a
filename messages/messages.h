#pragma once
// The catalogue of every text the programs show to a user: one row per message (messages/message_rows.h),
// with the text as the program has always shown it and an English text. Patterns mark an inserted word
// with "%s".
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace tavrel::messages {

// One id per row of messages/message_rows.h, in its order.
enum class MessageId {
#define TAVREL_MESSAGE(id, original, english) id,
#include "messages/message_rows.h"
#undef TAVREL_MESSAGE
};

// Original: the texts as the programs show them (the Japanese ones as UTF-8).
enum class Language { Original, English };

struct MessageRow {
  MessageId id;
  std::string_view name;  // the id's name, for reports and checks
  std::string_view original;
  std::string_view english;
};

// The language of the texts asked for without naming one: Original until the program chooses (each
// program's main chooses the user's language, platform/user_language.h, before anything else).
void SetMessageLanguage(Language language);
Language MessageLanguage();

// Every row, in the order of MessageId.
std::span<const MessageRow> MessageRows();

// The pattern of id in language. Every text is a string literal, so data() is NUL-terminated.
std::string_view MessageText(MessageId id, Language language = MessageLanguage());

// The pattern with its placeholders replaced in order, one word each, by words: the first word replaces
// the first "%s", the second the next "%s" after it. Only the pattern is searched, never an inserted word;
// placeholders beyond the last word stay as they are.
std::string FormatPattern(std::string_view pattern, std::span<const std::string_view> words);
std::string FormatPattern(std::string_view pattern, std::initializer_list<std::string_view> words);

// The text of id in language with its placeholders replaced by words, as FormatPattern does.
std::string FormatText(MessageId id, std::span<const std::string_view> words, Language language = MessageLanguage());
std::string FormatText(MessageId id, std::initializer_list<std::string_view> words = {},
                       Language language = MessageLanguage());

}  // namespace tavrel::messages
