#pragma once
// TKRVParser: the scanner under every part of the engine. It owns one copy of its text and walks it
// one token at a time; Next works in place and allocates nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvo {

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

class TKRVParser {
  static bool SameLetters(std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      char x = a[i];
      char y = b[i];
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
      if (x != y) return false;
    }
    return true;
  }

 public:
  explicit TKRVParser(std::string_view text);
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
  // True when the current token equals s without regard to ASCII letter case. Inline with the
  // length test first: the evaluators try many operators on every token, and most differ in length.
  bool Is(std::string_view s) const { return Token().size() == s.size() && SameLetters(Token(), s); }
  // Like Is; on a match advances to the next token.
  bool Accept(std::string_view s) {
    if (!Is(s)) return false;
    Next();
    return true;
  }
  // 0-based offset of the current token in the text given to the constructor.
  std::int64_t TokenPos() const { return FTokenStart - FText; }
  // The text given to the constructor (up to its length, embedded NULs included).
  std::string_view Text() const { return {FText, FLength}; }

 private:
  void SkipBlanks();
  void ScanNumber();

  // The copy of the text: short texts (most statements and expressions) live in FShort, longer
  // ones in FBuffer; FText points at whichever holds it.
  std::unique_ptr<char[]> FBuffer;
  char FShort[64];
  const char* FText;
  const char* FCursor;
  const char* FTokenStart;
  TTokenKind FKind = tkEOF;
  std::size_t FLength;
};

// ASCII upper-casing used for keywords and names; lengths never change.
std::string UpperAscii(std::string_view s);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace korvo
