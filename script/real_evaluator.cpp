// The real family: EvalReal, the four levels of the real grammar, and the text-to-real rule.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "script/digits.h"
#include "script/expression_part.h"
#include "script/korvo.h"
#include "script/real_math.h"
#include "script/relation.h"

namespace korvo {
namespace {

double Truth(bool b) { return b ? -1.0 : 0.0; }

// A REAL operation whose failure is placed at its operator, Op.
double AtOperator(const char* Op, double (*Operation)(double, double), double a, double b) {
  try {
    return Operation(a, b);
  } catch (EKorvoBase& e) {
    e.MarkSpot(Op);
    throw;
  }
}

// Whether a number of the normal form below that lies outside the double range is too large rather
// than too small: the position of its first significant digit, moved by the exponent, is above the
// decimal point.
bool IsBeyondMaximum(std::string_view normal) {
  std::size_t i = normal.front() == '-' ? 1 : 0;
  std::int64_t point = 0;  // the decimal exponent of the first significant digit, plus one
  while (i < normal.size() && normal[i] == '0') ++i;
  if (i < normal.size() && IsDecimalDigit(normal[i])) {
    while (i < normal.size() && IsDecimalDigit(normal[i])) ++point, ++i;
  } else if (i < normal.size() && normal[i] == '.') {
    ++i;
    while (i < normal.size() && normal[i] == '0') --point, ++i;
  }
  const std::size_t e = normal.find('e');
  std::int64_t exponent = 0;
  if (e != std::string_view::npos) {
    std::size_t j = e + 1;
    const bool negative = normal[j] == '-';
    if (normal[j] == '-' || normal[j] == '+') ++j;
    // Exponents this large decide the question alone; longer ones are cut off here.
    for (; j < normal.size() && exponent < 1000000000; ++j) exponent = exponent * 10 + (normal[j] - '0');
    if (negative) exponent = -exponent;
  }
  return point + exponent > 0;
}

}  // namespace

// Text -> {" "} ["+"|"-"] (digits ["." {digit}] | "." {digit}) [("E"|"e") ["+"|"-"] {digit}] {" "}
bool TextToReal(std::string_view Text, double& Value) {
  std::size_t i = 0;
  const std::size_t n = Text.size();
  while (i < n && Text[i] == ' ') ++i;
  // The number is rebuilt in the form std::from_chars reads: no "+" sign, and a missing integer
  // part or exponent becomes 0.
  std::string normal;
  normal.reserve(n + 3);
  if (i < n && (Text[i] == '+' || Text[i] == '-')) {
    if (Text[i] == '-') normal.push_back('-');
    ++i;
  }
  const std::size_t int_start = i;
  while (i < n && IsDecimalDigit(Text[i])) ++i;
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
    while (i < n && IsDecimalDigit(Text[i])) ++i;
    normal.append(Text.substr(frac_start, i - frac_start));
  }
  if (!has_mantissa) return false;
  if (i < n && (Text[i] == 'E' || Text[i] == 'e')) {
    normal.push_back('e');
    ++i;
    if (i < n && (Text[i] == '+' || Text[i] == '-')) normal.push_back(Text[i++]);
    const std::size_t exp_start = i;
    while (i < n && IsDecimalDigit(Text[i])) ++i;
    if (i == exp_start) {
      normal.push_back('0');
    } else {
      normal.append(Text.substr(exp_start, i - exp_start));
    }
  }
  while (i < n && Text[i] == ' ') ++i;
  if (i != n) return false;
  double v = 0.0;
  const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), v);
  if (error == std::errc::result_out_of_range) {
    // Too large a number is no number; too small a one reads as zero.
    if (IsBeyondMaximum(normal)) return false;
    v = normal.front() == '-' ? -0.0 : 0.0;
  } else if (error != std::errc() || end != normal.data() + normal.size()) {
    return false;
  }
  if (std::isinf(v) || std::isnan(v)) return false;
  Value = v;
  return true;
}

double TKorvo::EvalReal(std::string_view Text) {
  return RunHostText(Text, [&] { return EvalRealPart(TText(Text)); });
}

double TKorvo::EvalRealPart(const TText& Text) { return EvalExpressionPart<&TKorvo::RealRelation>(*this, Text); }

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
    const char* op = P.Spot();
    if (P.Accept("+")) {
      v = AtOperator(op, RealAdd, v, RealTerm(P));
    } else if (P.Accept("-")) {
      v = AtOperator(op, RealSub, v, RealTerm(P));
    } else {
      return v;
    }
  }
}

// RealTerm -> RealFactor {("*" | "/") RealFactor}
double TKorvo::RealTerm(TKRVParser& P) {
  double v = RealFactor(P);
  for (;;) {
    const char* op = P.Spot();
    if (P.Accept("*")) {
      v = AtOperator(op, RealMul, v, RealFactor(P));
    } else if (P.Accept("/")) {
      v = AtOperator(op, RealDiv, v, RealFactor(P));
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
  if (P.Accept(")")) ThrowScript(MessageId::Syntax, P.Token());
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
