/*
 * Splits text into words in one pass, keeping the current word and whether one has started. Quotes
 * and backslashes only change how bytes are copied into the word. Blanks end the word. An unclosed
 * quote or a trailing backslash stops at the end of the text rather than failing.
 */
#include "platform/linux/command_line_words.h"

namespace tavrel::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Inside double quotes a backslash only escapes the characters that would otherwise be special there.
bool EscapableInDoubleQuotes(char c) { return c == '$' || c == '`' || c == '"' || c == '\\' || c == '\n'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;  // an empty quoted word still counts as a word
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (IsBlank(c)) {
      // The moved-from string is left in an unspecified state, so it is cleared before the next
      // word.
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      ++i;
    } else if (c == '\'') {
      in_word = true;
      const std::size_t close = text.find('\'', i + 1);
      const std::size_t end = close == std::string_view::npos ? n : close;
      // Without a closing quote the rest of the text is taken: "'ab" gives "ab".
      word.append(text.substr(i + 1, end - i - 1));
      i = close == std::string_view::npos ? n : close + 1;
    } else if (c == '"') {
      in_word = true;
      ++i;
      while (i < n && text[i] != '"') {
        if (text[i] == '\\' && i + 1 < n && EscapableInDoubleQuotes(text[i + 1])) {
          if (text[i + 1] != '\n') word.push_back(text[i + 1]);
          i += 2;
        } else {
          word.push_back(text[i++]);
        }
      }
      if (i < n) ++i;  // the closing quote
    } else if (c == '\\') {
      if (i + 1 < n && text[i + 1] == '\n') {
        i += 2;  // line continuation
        continue;
      }
      in_word = true;
      // A backslash at the very end keeps nothing but still starts a word, so a lone "\" gives one
      // empty word. The jump past the end just ends the loop.
      if (i + 1 < n) word.push_back(text[i + 1]);
      i += 2;
    } else {
      in_word = true;
      word.push_back(c);
      ++i;
    }
  }
  // The last word has no blank after it to end it.
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace tavrel::platform
