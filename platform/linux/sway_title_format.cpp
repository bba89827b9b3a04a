#include "platform/linux/sway_title_format.h"

#include <cstddef>

namespace tavrel::platform::sway {
namespace {

constexpr std::string_view kWordJoiner = "\xE2\x81\xA0";

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at text[at], or 0 when there is none (overlong forms,
// surrogates and code points past U+10FFFF included).
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
  }
  return length;
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }

}  // namespace

std::string LiteralFormat(std::string_view text, bool markup) {
  std::string format;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) {
      ++at;
      continue;
    }
    const char c = text[at];
    if (length > 1) {
      format.append(text.substr(at, length));
    } else if (IsControl(c)) {
      // Dropped: a title bar is one line and has no glyph for them.
    } else if (markup && c == '&') {
      format += "&amp;";
    } else if (markup && c == '<') {
      format += "&lt;";
    } else if (markup && c == '>') {
      format += "&gt;";
    } else if (markup && c == '%') {
      format += "&#37;";
    } else if (c == '%' && at + 1 < text.size() && IsAsciiLetter(text[at + 1])) {
      format += c;
      format += kWordJoiner;
    } else {
      format += c;
    }
    at += length;
  }
  return format;
}

std::string SplicedFormat(std::string_view base, std::string_view own, std::string_view prefix,
                          std::string_view inserted, std::string_view suffix, bool markup) {
  std::string title;
  const bool splits_own = prefix.size() + suffix.size() == own.size() && own.substr(0, prefix.size()) == prefix &&
                          own.substr(prefix.size()) == suffix;
  if (splits_own && suffix.empty()) {
    title = std::string(kTitlePlaceholder) + LiteralFormat(inserted, markup);
  } else if (splits_own && prefix.empty()) {
    title = LiteralFormat(inserted, markup) + std::string(kTitlePlaceholder);
  } else {
    // Inside the own title (or beside a title that is not the window's): the whole text, fixed.
    std::string whole(prefix);
    whole.append(inserted).append(suffix);
    title = LiteralFormat(whole, markup);
  }
  std::string format(base);
  const std::size_t at = format.find(kTitlePlaceholder);
  if (at == std::string::npos) return format + LiteralFormat(inserted, markup);
  return format.replace(at, kTitlePlaceholder.size(), title);
}

std::string TitleFormatCommand(std::uint64_t con_id, std::string_view format) {
  // sway's parser keeps every backslash, lets one escape the quote or "$" after it, takes "$$" for "$",
  // and drops the quotes that open and close a quoted run. So the format goes in double quotes, with
  // each unescaped '"' in single quotes of its own, and a trailing odd run of backslashes after the
  // closing quote, where it cannot escape it.
  std::string token = "\"";
  std::size_t backslashes = 0;  // the run of backslashes just written
  for (const char c : format) {
    if (c == '"' && backslashes % 2 == 0) {
      token += "\"'\"'\"";
    } else if (c == '$') {
      // Only a "$" after exactly one backslash escapes the variables; any other is written doubled.
      const bool escaped = backslashes == 1;
      token += escaped ? "$" : "$$";
    } else {
      token += c;
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  if (backslashes % 2 == 1) {
    token.insert(token.size() - backslashes, "\"");
  } else {
    token += '"';
  }
  return "[con_id=" + std::to_string(con_id) + "] title_format " + token;
}

bool ConfigTurnsOnMarkup(std::string_view config) {
  bool markup = false;
  int depth = 0;
  while (!config.empty()) {
    const std::size_t end = config.find('\n');
    std::string_view line = config.substr(0, end);
    config = end == std::string_view::npos ? std::string_view() : config.substr(end + 1);
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line[start] == '#') continue;
    line.remove_prefix(start);
    if (depth == 0 && line.size() > 4 && line.substr(0, 4) == "font" && (line[4] == ' ' || line[4] == '\t')) {
      const std::size_t value = line.find_first_not_of(" \t", 5);
      markup = value != std::string_view::npos && line.substr(value, 6) == "pango:";
    }
    for (const char c : line) {
      if (c == '{') ++depth;
      if (c == '}' && depth > 0) --depth;
    }
  }
  return markup;
}

}  // namespace tavrel::platform::sway
