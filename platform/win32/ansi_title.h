#pragma once
// A window title in UTF-16 beside the bytes of the ANSI code page that the caption overlay works with,
// and which byte offsets begin a character in both. The overlay cuts titles at byte offsets; through
// this the desktop gives every byte part the window's own UTF-16 back, so that no character the code
// page cannot carry is replaced while our text is in the title.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::platform {

class AnsiTitle {
 public:
  AnsiTitle() = default;
  // wide in code_page, one character (a surrogate pair is one) at a time, so that every character
  // boundary is known; the bytes are those of converting the whole text at once.
  static AnsiTitle FromWide(std::wstring_view wide, unsigned int code_page);
  // bytes read in code_page as one piece, with boundaries only at its ends: a text that came from the
  // byte side, whose bytes stay exactly as given.
  static AnsiTitle FromBytes(std::string_view bytes, unsigned int code_page);

  const std::string& Bytes() const { return bytes_; }
  const std::wstring& Wide() const { return wide_; }

  // The title whose bytes are exactly prefix: the part that agrees with the start of this one, up to
  // its last character boundary, keeps this one's UTF-16; the rest is read in code_page.
  AnsiTitle Prefix(std::string_view prefix, unsigned int code_page) const;
  // The same from the end: the part that agrees with the end of this one, from its first character
  // boundary on, keeps this one's UTF-16.
  AnsiTitle Suffix(std::string_view suffix, unsigned int code_page) const;
  // Both at once, for a text that keeps the start and the end of this title and changes what is
  // between (our text taken out): the bytes are exactly text.
  AnsiTitle Rewritten(std::string_view text, unsigned int code_page) const;
  AnsiTitle& Append(const AnsiTitle& tail);

 private:
  static constexpr std::uint32_t kInside = UINT32_MAX;

  // The last character boundary up to which text agrees with the start of this one.
  std::size_t AgreeingStart(std::string_view text) const;
  // The part between two character boundaries of this one.
  AnsiTitle Slice(std::size_t from, std::size_t to) const;

  std::wstring wide_;
  std::string bytes_;
  // For every byte offset 0 .. size: the UTF-16 offset of the character that begins there, or kInside.
  std::vector<std::uint32_t> units_ = {0};
};

}  // namespace tavrel::platform
