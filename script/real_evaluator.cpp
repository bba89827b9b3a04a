// The real family: EvalReal, the four levels of the real grammar, and the text-to-real rule.
#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "script/korvo.h"
#include "script/relation.h"
#include "script/real_math.h"

namespace korvo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
double Truth(bool b) { return b ? -1.0 : 0.0; }

// strtod in the "C" locale, whatever locale the host has set: the decimal point is always ".".
double StrToDoubleC(const char* text) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text, nullptr, c_locale);
}

}  // namespace

// Text -> {" "} ["+"|"-"] (digits ["." {digit}] | "." {digit}) [("E"|"e") ["+"|"-"] {digit}] {" "}
bool TextToReal(std::string_view Text, double& Value) {
  std::size_t i = 0;
  const std::size_t n = Text.size();
  while (i < n && Text[i] == ' ') ++i;
  // The number is rebuilt in a form strtod reads the same way everywhere: a missing integer part
  // or exponent becomes 0.
  std::string normal;
  normal.reserve(n + 3);
  if (i < n && (Text[i] == '+' || Text[i] == '-')) normal.push_back(Text[i++]);
  const std::size_t int_start = i;
  while (i < n && IsDigit(Text[i])) ++i;
  bool has_mantissa = i > int_start;
  if (has_mantissa) {
    normal.append(Text.substr(int_start, i - int_start));
  } else {
    normal.push_back('0');
  }
  if (i < n && Text[i] == '.') {
    has_mantissa = true;
    normal.push_back('.');
    ++i;
    const std::size_t frac_start = i;
    while (i < n && IsDigit(Text[i])) ++i;
    normal.append(Text.substr(frac_start, i - frac_start));
  }
  if (!has_mantissa) return false;
  if (i < n && (Text[i] == 'E' || Text[i] == 'e')) {
    normal.push_back('e');
    ++i;
    if (i < n && (Text[i] == '+' || Text[i] == '-')) normal.push_back(Text[i++]);
    const std::size_t exp_start = i;
    while (i < n && IsDigit(Text[i])) ++i;
    if (i == exp_start) {
      normal.push_back('0');
    } else {
      normal.append(Text.substr(exp_start, i - exp_start));
    }
  }
  while (i < n && Text[i] == ' ') ++i;
  if (i != n) return false;
  const double v = StrToDoubleC(normal.c_str());
  if (std::isinf(v) || std::isnan(v)) return false;
  Value = v;
  return true;
}

double TKorvo::EvalReal(std::string_view Text) {
  TNestingGuard guard(*this);
  TKRVParser p(Text);
  return RealRelation(p);
}

// RealRelation -> RealSum {("=" | "<>" | "<" | "<=" | ">" | ">=") RealSum}
double TKorvo::RealRelation(TKRVParser& P) {
  double v = RealSum(P);
  for (TRelation relation; (relation = AcceptRelation(P)) != TRelation::None;) {
    const double w = RealSum(P);
    v = Truth(Holds(relation, v, w));
  }
  return v;
}

// RealSum -> RealTerm {("+" | "-") RealTerm}
double TKorvo::RealSum(TKRVParser& P) {
  double v = RealTerm(P);
  for (;;) {
    if (P.Accept("+")) {
      v = RealAdd(v, RealTerm(P));
    } else if (P.Accept("-")) {
      v = RealSub(v, RealTerm(P));
    } else {
      return v;
    }
  }
}

// RealTerm -> RealFactor {("*" | "/") RealFactor}
double TKorvo::RealTerm(TKRVParser& P) {
  double v = RealFactor(P);
  for (;;) {
    if (P.Accept("*")) {
      v = RealMul(v, RealFactor(P));
    } else if (P.Accept("/")) {
      v = RealDiv(v, RealFactor(P));
    } else {
      return v;
    }
  }
}

// RealFactor -> "(" Expression ")" | "+" RealTerm | "-" RealTerm | RealOperand
double TKorvo::RealFactor(TKRVParser& P) {
  if (P.Accept("(")) {
    TNestingGuard guard(*this);
    double v;
    switch (ExprType(P)) {
      case vtInteger:
        v = static_cast<double>(IntRelation(P));
        break;
      case vtString:
        if (!TextToReal(StrRelation(P), v)) v = 0.0;
        break;
      default:
        v = RealRelation(P);
        break;
    }
    ExpectRightParen(P);
    return v;
  }
  if (P.Accept(")")) ThrowScript(msg::kSyntax, P.Token());
  if (P.Accept("+")) {
    TNestingGuard guard(*this);
    return RealTerm(P);
  }
  if (P.Accept("-")) {
    TNestingGuard guard(*this);
    return -RealTerm(P);
  }
  return RealOperand(P);
}

}  // namespace korvo
