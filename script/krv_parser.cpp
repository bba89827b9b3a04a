/*
 * Tokenizes a private, NUL-terminated copy of a script text, one token at a time. The constructor
 * copies the text and the requested trailing blanks into FShort or a heap buffer, then scans the
 * first token. Next skips blanks, marks the token start, and classifies the token by its first
 * byte; ScanNumber finishes numbers. No scanning loop checks a length: each stops because the NUL
 * byte belongs to no class and matches no expected byte.
 */
#include "script/krv_parser.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace korvo {
namespace {

// Byte classes, looked up once per byte: Next runs over every byte of every text evaluated.
enum : std::uint8_t { kBlank = 1, kDigit = 2, kHex = 4, kLetter = 8 };
// Byte 0 gets no class, so every class-driven loop halts at the terminating NUL. Bytes 0x01 to
// 0x20 count as blanks, and only ASCII letters and "_" start a name.
constexpr std::array<std::uint8_t, 256> kClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0x01; c <= 0x20; ++c) t[c] = kBlank;
  for (int c = '0'; c <= '9'; ++c) t[c] = kDigit | kHex;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = kLetter;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = kLetter;
  for (int c = 'A'; c <= 'F'; ++c) t[c] |= kHex;
  for (int c = 'a'; c <= 'f'; ++c) t[c] |= kHex;
  t['_'] = kLetter;
  return t;
}();

bool HasClass(char c, unsigned cls) { return (kClass[static_cast<unsigned char>(c)] & cls) != 0; }
bool IsDigit(char c) { return HasClass(c, kDigit); }
bool IsHexDigit(char c) { return HasClass(c, kHex); }

}  // namespace

TKRVParser::TKRVParser(std::string_view text, std::uint32_t blanks)
    : FOrigin(text.data()), FBlanks(blanks), FLength(text.size()) {
  const std::size_t size = text.size() + blanks;
  char* copy = FShort;
  // The copy needs size + 1 bytes for its NUL, so size 64 or more goes to the heap. For example, a
  // 60-byte text with 3 blanks (63 in all) stays in FShort.
  if (size >= sizeof FShort) {
    FBuffer.reset(new char[size + 1]);
    copy = FBuffer.get();
  }
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  std::memset(copy + text.size(), ' ', blanks);
  copy[size] = '\0';
  FText = copy;
  FCursor = FTokenStart = copy;
  Next();
}

std::string TKRVParser::TokenTextUpper() const { return UpperAscii(Token()); }

void TKRVParser::SkipBlanks() {
  while (HasClass(*FCursor, kBlank)) ++FCursor;
}

// Number -> digits ["." digits] [exponent] | digits "." exponent | digits exponent
// exponent -> ("E"|"e") [("+"|"-") {digit} | digit {digit}]
void TKRVParser::ScanNumber() {
  while (IsDigit(*FCursor)) ++FCursor;
  // Traces: "1..5" stops at the first dot because the next byte is also a dot, so the token is the
  // integer "1" and ".." becomes the next token. "1.5e3" and "2.e5" are real. In "1.x" the dot is
  // left for the next token.
  FKind = tkInteger;
  const char* p = FCursor;
  if (*p == '.') {
    if (IsDigit(p[1])) {
      p += 1;
      while (IsDigit(*p)) ++p;
      FKind = tkReal;
    } else if (p[1] == 'E' || p[1] == 'e') {
      p += 1;
      FKind = tkReal;
    } else {
      return;  // "1..5" and "1." leave the dot for the next token
    }
  }
  // An exponent letter alone makes the token real, and its sign or digits may be missing: "3E" and
  // "3e+" are both tkReal.
  if (*p == 'E' || *p == 'e') {
    ++p;
    FKind = tkReal;
    if (*p == '+' || *p == '-') ++p;
    while (IsDigit(*p)) ++p;
  }
  FCursor = p;
}

TTokenKind TKRVParser::Next() {
  // Only a string literal that reaches the NUL sets FOpen again, so the flag describes the current
  // token only.
  FOpen = false;
  SkipBlanks();
  FTokenStart = FCursor;
  const char c = *FCursor;
  // Identifiers and numbers first: they are most tokens, and no other rule starts with their bytes.
  if (HasClass(c, kLetter)) {
    FKind = tkIdent;
    ++FCursor;
    while (HasClass(*FCursor, kLetter | kDigit)) ++FCursor;
    return FKind;
  }
  if (IsDigit(c)) {
    ScanNumber();
    return FKind;
  }
  switch (c) {
    // The cursor stays on the NUL, so every later Next call returns tkEOF again.
    case '\0':
      FKind = tkEOF;
      break;
    case '\'':
      FKind = tkString;
      ++FCursor;
      FOpen = true;
      // A doubled quote stays inside the literal. A literal with no closing quote runs up to the
      // NUL, taking in the padding blanks, and keeps FOpen true.
      while (*FCursor != '\0') {
        if (*FCursor == '\'') {
          if (FCursor[1] == '\'') {
            FCursor += 2;
            continue;
          }
          ++FCursor;
          FOpen = false;
          break;
        }
        ++FCursor;
      }
      return FKind;
    case '$':
      FKind = tkInteger;
      ++FCursor;
      while (IsHexDigit(*FCursor)) ++FCursor;
      break;
    // A character-code literal has decimal digits, or hex digits after "$". It is a tkString
    // token.
    case '#':
      FKind = tkString;
      ++FCursor;
      if (*FCursor == '$') {
        ++FCursor;
        while (IsHexDigit(*FCursor)) ++FCursor;
      } else {
        while (IsDigit(*FCursor)) ++FCursor;
      }
      break;
    case '/':
      // The comment stops before CR or LF, and the next token's blank-skipping consumes them.
      if (FCursor[1] == '/') {
        FKind = tkComment;
        while (*FCursor != '\0' && *FCursor != '\r' && *FCursor != '\n') ++FCursor;
      } else {
        FKind = tkSymbol;
        ++FCursor;
      }
      break;
    case ':':
    case '<':
    case '>':
    case '.': {
      const char d = FCursor[1];
      // Only ":=", "<=", "<>", ">=" and ".." are two-byte operators. Any other of these bytes is a
      // one-byte symbol, so ">>" reads as two symbols.
      const bool pair = (c == ':' && d == '=') || (c == '<' && (d == '=' || d == '>')) || (c == '>' && d == '=') ||
                        (c == '.' && d == '.');
      FKind = pair ? tkOperator : tkSymbol;
      FCursor += pair ? 2 : 1;
      break;
    }
    default:
      FKind = tkSymbol;
      ++FCursor;
      break;
  }
  return FKind;
}

}  // namespace korvo
