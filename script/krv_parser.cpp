#include "script/krv_parser.h"

#include <cstring>

namespace korvo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperChar(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

TKRVParser::TKRVParser(std::string_view text)
    : FLength(text.size()) {
  char* copy = FShort;
  if (text.size() >= sizeof FShort) {
    FBuffer.reset(new char[text.size() + 1]);
    copy = FBuffer.get();
  }
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  FText = copy;
  FCursor = FTokenStart = copy;
  Next();
}

std::string TKRVParser::TokenTextUpper() const { return UpperAscii(Token()); }

void TKRVParser::SkipBlanks() {
  while (*FCursor >= 0x01 && *FCursor <= 0x20) ++FCursor;
}

// Number -> digits ["." digits] [exponent] | digits "." exponent | digits exponent
// exponent -> ("E"|"e") [("+"|"-") {digit} | digit {digit}]
void TKRVParser::ScanNumber() {
  while (IsDigit(*FCursor)) ++FCursor;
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
  if (*p == 'E' || *p == 'e') {
    ++p;
    FKind = tkReal;
    if (*p == '+' || *p == '-') ++p;
    while (IsDigit(*p)) ++p;
  }
  FCursor = p;
}

TTokenKind TKRVParser::Next() {
  SkipBlanks();
  FTokenStart = FCursor;
  const char c = *FCursor;
  if (c == '\0') {
    FKind = tkEOF;
  } else if (c == '/' && FCursor[1] == '/') {
    FKind = tkComment;
    while (*FCursor != '\0' && *FCursor != '\r' && *FCursor != '\n') ++FCursor;
  } else if (c == '\'') {
    FKind = tkString;
    ++FCursor;
    while (*FCursor != '\0') {
      if (*FCursor == '\'') {
        if (FCursor[1] == '\'') {
          FCursor += 2;
          continue;
        }
        ++FCursor;
        break;
      }
      ++FCursor;
    }
  } else if (c == '$') {
    FKind = tkInteger;
    ++FCursor;
    while (IsHexDigit(*FCursor)) ++FCursor;
  } else if (c == '#') {
    FKind = tkString;
    ++FCursor;
    if (*FCursor == '$') {
      ++FCursor;
      while (IsHexDigit(*FCursor)) ++FCursor;
    } else {
      while (IsDigit(*FCursor)) ++FCursor;
    }
  } else if ((c == ':' && FCursor[1] == '=') || (c == '<' && (FCursor[1] == '=' || FCursor[1] == '>')) ||
             (c == '>' && FCursor[1] == '=') || (c == '.' && FCursor[1] == '.')) {
    FKind = tkOperator;
    FCursor += 2;
  } else if (IsDigit(c)) {
    ScanNumber();
  } else if (IsLetter(c)) {
    FKind = tkIdent;
    ++FCursor;
    while (IsLetter(*FCursor) || IsDigit(*FCursor)) ++FCursor;
  } else {
    FKind = tkSymbol;
    ++FCursor;
  }
  return FKind;
}

}  // namespace korvo
