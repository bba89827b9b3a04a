#pragma once
// The tokenizer under every part of the engine, and the kinds of token it tells apart.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "script/ascii_case.h"

namespace korvo {

// The kind of one token: end of text, a one-byte symbol, a string or character-code literal, a number
// without or with a fraction or exponent, a "//" comment, a name or word, or a two-byte operator.
enum TTokenKind : std::uint8_t {
  tkEOF = 0,
  tkSymbol = 1,
  tkString = 2,
  tkInteger = 3,
  tkReal = 4,
  tkComment = 7,
  tkIdent = 8,
  tkOperator = 100,
};

// TKRVParser: the tokenizer. It owns one copy of a script text and walks it one token at a time;
// Next works in place and allocates nothing. It also remembers the text it was given, so that the
// pieces its users cut out (Text) and the place of its token (Spot) point into that text, and through
// it into the text a run started from: the text must outlive the parser.
class TKRVParser {
 public:
  // Blanks: how many blanks follow the text when it is read. A text cut out of another and rebuilt
  // token by token, each token followed by a blank, reads like the piece it was cut from, except for a
  // string literal that no quote closes: that one runs to the end of the text it is read from, so it
  // takes the blanks the rebuilding added behind it.
  explicit TKRVParser(std::string_view text, std::uint32_t blanks = 0);
  TKRVParser(const TKRVParser&) = delete;
  TKRVParser& operator=(const TKRVParser&) = delete;

  // Scans the token after the current one, makes it current and returns its kind.
  TTokenKind Next();
  TTokenKind Kind() const { return FKind; }
  // The current token exactly as written, as a view into the parser's own copy.
  std::string_view Token() const { return {FTokenStart, static_cast<std::size_t>(FCursor - FTokenStart)}; }
  std::string TokenText() const { return std::string(Token()); }
  // ASCII letters upper-cased; every other byte as it is.
  std::string TokenTextUpper() const;
  // True when the current token equals s without regard to ASCII letter case. Inline: the
  // evaluators try many operators on every token, and most differ in length at once.
  bool Is(std::string_view s) const { return EqualsIgnoreCase(Token(), s); }
  // Like Is; on a match advances to the next token.
  bool Accept(std::string_view s) {
    if (!Is(s)) return false;
    Next();
    return true;
  }
  // The blanks read after the text (see the constructor).
  std::uint32_t Blanks() const { return FBlanks; }
  // True when the current token is a string literal that no quote closed: it runs to the end of the
  // text, the blanks after it included.
  bool OpenLiteral() const { return FOpen; }
  // 0-based offset of the current token in the text given to the constructor.
  std::int64_t TokenPos() const { return FTokenStart - FText; }
  // The text given to the constructor itself, not the copy (up to its length, embedded NULs included).
  std::string_view Text() const { return {FOrigin, FLength}; }
  // Where the current token starts in the text given to the constructor.
  // A spot in the blanks after the text is its end.
  const char* Spot() const {
    if (FOrigin == nullptr) return nullptr;
    const auto at = static_cast<std::size_t>(FTokenStart - FText);
    return FOrigin + (at < FLength ? at : FLength);
  }

 private:
  void SkipBlanks();
  void ScanNumber();

  // The copy of the text: short texts (most statements and expressions) live in FShort, longer
  // ones in FBuffer; FText points at whichever holds it.
  std::unique_ptr<char[]> FBuffer;
  char FShort[64];
  const char* FText;
  // The text given to the constructor.
  const char* FOrigin;
  const char* FCursor;
  const char* FTokenStart;
  TTokenKind FKind = tkEOF;
  bool FOpen = false;
  std::uint32_t FBlanks = 0;
  std::size_t FLength;
};

}  // namespace korvo
