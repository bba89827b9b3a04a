// The string family: EvalString, its three levels, and the value of a string-literal token.
#include <string>
#include <string_view>

#include "script/digits.h"
#include "script/expression_part.h"
#include "script/korvo.h"
#include "script/relation.h"

namespace korvo {
namespace {

std::string Truth(bool b) { return b ? "-1" : "0"; }

}  // namespace

// Literal -> "'" {byte | "''"} "'" | "#" digit{digit} | "#$" hexdigit{hexdigit}
std::string DecodeStrLiteral(std::string_view TokenText) {
  const std::string_view t = TokenText;
  if (t.empty()) return {};
  if (t.front() == '\'' && t.back() == '\'') {
    std::string out;
    if (t.size() < 2) return out;
    const std::string_view body = t.substr(1, t.size() - 2);
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
      out.push_back(body[i]);
      if (body[i] == '\'' && i + 1 < body.size() && body[i + 1] == '\'') ++i;
    }
    return out;
  }
  if (t.find('#') == std::string_view::npos) return std::string(t);  // a literal left open
  // A character code: at most three digits count, wherever the token's "#" stands.
  const bool hex = t.find("#$") != std::string_view::npos;
  const std::string_view digits = t.substr(hex ? 2 : 1, 3);
  int code = 0;
  bool valid = !digits.empty();
  for (char c : digits) {
    const int d = DigitValue(c, hex ? 16 : 10);
    if (d < 0) {
      valid = false;
      break;
    }
    code = code * (hex ? 16 : 10) + d;
  }
  if (!valid) {
    throw EConvertError(FormatMessage(MessageId::NotInteger, hex ? "0x" + std::string(digits) : std::string(digits)));
  }
  if (code >= 256) return {};
  return std::string(1, static_cast<char>(code));
}

std::string TKorvo::EvalString(std::string_view Text) {
  return RunHostText(Text, [&] { return EvalStringPart(TText(Text)); });
}

std::string TKorvo::EvalStringPart(const TText& Text) { return EvalExpressionPart<&TKorvo::StrRelation>(*this, Text); }

// StrRelation -> StrSum {("=" | "<>" | "<" | "<=" | ">" | ">=") StrSum}; bytes compare unsigned
std::string TKorvo::StrRelation(TKRVParser& P) {
  std::string v = StrSum(P);
  for (TRelation relation; (relation = AcceptRelation(P)) != TRelation::None;) {
    const std::string w = StrSum(P);
    v = Truth(Holds(relation, v, w));
  }
  return v;
}

// StrSum -> StrFactor {("+" StrFactor | StringLiteral)}
std::string TKorvo::StrSum(TKRVParser& P) {
  std::string v = StrFactor(P);
  for (const char* op = P.Spot(); P.Accept("+") || P.Kind() == tkString; op = P.Spot()) {
    const std::string w = StrFactor(P);
    // A text grown past the limit is the operator's error.
    try {
      AppendBounded(v, w, FMaxStringLength);
    } catch (EKorvoBase& e) {
      e.MarkSpot(op);
      throw;
    }
  }
  return v;
}

// StrFactor -> "(" StrRelation ")" | StrOperand
std::string TKorvo::StrFactor(TKRVParser& P) {
  if (P.Kind() != tkSymbol) return StrOperand(P);  // "(" and ")" are symbols
  if (P.Accept("(")) {
    TNestingGuard guard(*this);
    std::string v = StrRelation(P);
    ExpectRightParen(P);
    return v;
  }
  if (P.Accept(")")) ThrowScript(MessageId::Syntax, P.Token());
  return StrOperand(P);
}

}  // namespace korvo
