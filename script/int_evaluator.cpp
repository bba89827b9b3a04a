// The integer family: ExprType, EvalInteger and the four levels of the integer grammar, and the
// text-to-integer rule. Integer arithmetic wraps modulo 2^64; it is done on unsigned values so that
// no overflow is undefined.
#include <cstdint>
#include <string>
#include <string_view>

#include "script/digits.h"
#include "script/expression_part.h"
#include "script/kept_forms.h"
#include "script/korvo.h"
#include "script/real_math.h"
#include "script/relation.h"

namespace korvo {
namespace {

using U64 = std::uint64_t;

std::int64_t Wrap(U64 v) { return static_cast<std::int64_t>(v); }
std::int64_t Truth(bool b) { return b ? -1 : 0; }

// Only the low byte of the count matters: 0..63 shift, 64..127 clear, 128..255 shift by count mod 32.
U64 Shift(U64 v, std::int64_t count, bool left) {
  const unsigned b = static_cast<unsigned>(static_cast<U64>(count) & 0xFFu);
  unsigned by;
  if (b < 64) {
    by = b;
  } else if (b < 128) {
    return 0;
  } else {
    by = b % 32;
  }
  return left ? v << by : v >> by;
}

// Op: the spot of the operator, the place of a zero divisor.
std::int64_t Div(std::int64_t v, std::int64_t w, const char* Op) {
  if (w == 0) ThrowArithmeticAt(Op, MessageId::DivByZero);
  if (w == -1) return Wrap(0 - static_cast<U64>(v));  // INT64_MIN div -1 stays INT64_MIN
  return v / w;
}

std::int64_t Mod(std::int64_t v, std::int64_t w, const char* Op) {
  if (w == 0) ThrowArithmeticAt(Op, MessageId::DivByZero);
  if (w == -1) return 0;
  return v % w;
}

}  // namespace

bool TIntProgram::Run(std::int64_t& Result) const {
  std::int64_t stack[kMaxStack];
  std::size_t top = 0;
  for (const TStep& step : Steps) {
    switch (step.Op) {
      case OpConst:
        stack[top++] = step.Value;
        continue;
      case OpVar:
        stack[top++] = *step.Var;
        continue;
      case OpNot:
        stack[top - 1] = ~stack[top - 1];
        continue;
      case OpNeg:
        stack[top - 1] = Wrap(0 - static_cast<U64>(stack[top - 1]));
        continue;
      default:
        break;
    }
    const std::int64_t w = stack[--top];
    std::int64_t& v = stack[top - 1];
    switch (step.Op) {
      case OpAdd:
        v = Wrap(static_cast<U64>(v) + static_cast<U64>(w));
        break;
      case OpSub:
        v = Wrap(static_cast<U64>(v) - static_cast<U64>(w));
        break;
      case OpOr:
        v |= w;
        break;
      case OpXor:
        v ^= w;
        break;
      case OpMul:
        v = Wrap(static_cast<U64>(v) * static_cast<U64>(w));
        break;
      case OpDiv:
        if (w == 0) return false;
        v = w == -1 ? Wrap(0 - static_cast<U64>(v)) : v / w;
        break;
      case OpMod:
        if (w == 0) return false;
        v = w == -1 ? 0 : v % w;
        break;
      case OpAnd:
        v &= w;
        break;
      case OpShl:
        v = Wrap(Shift(static_cast<U64>(v), w, true));
        break;
      case OpShr:
        v = Wrap(Shift(static_cast<U64>(v), w, false));
        break;
      case OpEqual:
        v = Truth(v == w);
        break;
      case OpNotEqual:
        v = Truth(v != w);
        break;
      case OpLess:
        v = Truth(v < w);
        break;
      case OpLessEqual:
        v = Truth(v <= w);
        break;
      case OpGreater:
        v = Truth(v > w);
        break;
      case OpGreaterEqual:
        v = Truth(v >= w);
        break;
      default:
        break;
    }
  }
  Result = stack[0];
  return true;
}

// Text -> {" "} ["-"|"+"] (("$"|"0x"|"0X") hexdigit {hexdigit} | digit {digit})
std::int64_t TextToInt(std::string_view Text, std::int64_t Default) {
  const std::size_t n = Text.size();
  // Plain digits, too few to overflow: every decimal literal of a script, read without range checks.
  if (n != 0 && n <= 18) {
    U64 plain = 0;
    std::size_t at = 0;
    while (at < n && IsDecimalDigit(Text[at])) plain = plain * 10 + static_cast<U64>(Text[at++] - '0');
    if (at == n) return Wrap(plain);
  }
  std::size_t i = 0;
  while (i < n && Text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (Text[i] == '-' || Text[i] == '+')) negative = Text[i++] == '-';
  if (i >= n) return Default;
  U64 value = 0;
  if (Text[i] == '$' || (Text[i] == '0' && i + 1 < n && (Text[i + 1] == 'x' || Text[i + 1] == 'X'))) {
    i += Text[i] == '$' ? 1 : 2;
    if (i >= n) return Default;
    int significant = 0;
    for (; i < n; ++i) {
      const int d = DigitValue(Text[i], 16);
      if (d < 0) return Default;
      if (value != 0 || d != 0) ++significant;
      if (significant > 16) return Default;
      value = (value << 4) | static_cast<U64>(d);
    }
  } else {
    const U64 limit = negative ? (U64{1} << 63) : (U64{1} << 63) - 1;
    for (; i < n; ++i) {
      if (!IsDecimalDigit(Text[i])) return Default;
      const auto d = static_cast<U64>(Text[i] - '0');
      if (value > (limit - d) / 10) return Default;
      value = value * 10 + d;
    }
  }
  return Wrap(negative ? 0 - value : value);
}

int TKorvo::ExprType(const TKRVParser& P) const {
  switch (P.Kind()) {
    case tkString:
      return vtString;
    case tkInteger:
      return vtInteger;
    case tkReal:
      return vtReal;
    case tkIdent:
      if (const TVarRecord* var = FVarList.Lookup(P.Token())) return var->VarType;
      if (const TPrototype* fn = FFuncList.Lookup(P.Token())) return fn->ResultType;
      return kNoType;
    default:
      return kNoType;
  }
}

std::int64_t TKorvo::EvalInteger(std::string_view Text) {
  return RunHostText(Text, [&] { return EvalIntegerPart(TText(Text)); });
}

std::int64_t TKorvo::EvalIntegerPart(const TText& Text) {
  if (const TIntProgram* program = KeptInteger(Text)) {
    std::int64_t value = 0;
    // The text path's nesting: its own level and the program's, within the limit.
    if (FNesting + 1 + program->Depth <= kMaxNesting && program->Run(value)) return value;
  }
  return EvalExpressionPart<&TKorvo::AnyTypeRelation>(*this, Text);
}

// The family is chosen by the first token: a REAL value is truncated, a STRING value read by the
// text-to-integer rule with -1 for a text that is no integer.
std::int64_t TKorvo::AnyTypeRelation(TKRVParser& P) {
  switch (ExprType(P)) {
    case vtReal:
      return RealToInt(RealRelation(P));
    case vtString:
      return TextToInt(StrRelation(P), -1);
    default:
      return IntRelation(P);
  }
}

void TKorvo::ExpectRightParen(TKRVParser& P) {
  if (!P.Accept(")")) ThrowScript(MessageId::MissingRightParen);
}

// IntRelation -> IntSum {("=" | "<>" | "<" | "<=" | ">" | ">=") IntSum}
std::int64_t TKorvo::IntRelation(TKRVParser& P) {
  std::int64_t v = IntSum(P);
  for (TRelation relation; (relation = AcceptRelation(P)) != TRelation::None;) {
    const std::int64_t w = IntSum(P);
    v = Truth(Holds(relation, v, w));
  }
  return v;
}

// IntSum -> IntTerm {("+" | "-" | "or" | "xor") IntTerm}
std::int64_t TKorvo::IntSum(TKRVParser& P) {
  std::int64_t v = IntTerm(P);
  for (;;) {
    if (P.Kind() != tkSymbol && P.Kind() != tkIdent) return v;  // "+" "-" are symbols, the rest words
    if (P.Accept("+")) {
      v = Wrap(static_cast<U64>(v) + static_cast<U64>(IntTerm(P)));
    } else if (P.Accept("-")) {
      v = Wrap(static_cast<U64>(v) - static_cast<U64>(IntTerm(P)));
    } else if (P.Accept("or")) {
      v |= IntTerm(P);
    } else if (P.Accept("xor")) {
      v ^= IntTerm(P);
    } else {
      return v;
    }
  }
}

// IntTerm -> ["not"] IntFactor {("*" | "div" | "mod" | "and" | "shl" | "shr") IntFactor}
std::int64_t TKorvo::IntTerm(TKRVParser& P) {
  std::int64_t v = P.Kind() == tkIdent && P.Accept("not") ? ~IntFactor(P) : IntFactor(P);
  for (;;) {
    if (P.Kind() != tkSymbol && P.Kind() != tkIdent) return v;  // "*" is a symbol, the rest words
    const char* op = P.Spot();
    if (P.Accept("*")) {
      v = Wrap(static_cast<U64>(v) * static_cast<U64>(IntFactor(P)));
    } else if (P.Accept("div")) {
      v = Div(v, IntFactor(P), op);
    } else if (P.Accept("mod")) {
      v = Mod(v, IntFactor(P), op);
    } else if (P.Accept("and")) {
      v &= IntFactor(P);
    } else if (P.Accept("shl")) {
      v = Wrap(Shift(static_cast<U64>(v), IntFactor(P), true));
    } else if (P.Accept("shr")) {
      v = Wrap(Shift(static_cast<U64>(v), IntFactor(P), false));
    } else {
      return v;
    }
  }
}

// IntFactor -> "(" Expression ")" | "+" IntTerm | "-" IntTerm | IntOperand
std::int64_t TKorvo::IntFactor(TKRVParser& P) {
  if (P.Kind() != tkSymbol) return IntOperand(P);  // "(" ")" "+" "-" are all symbols
  if (P.Accept("(")) {
    TNestingGuard guard(*this);
    const std::int64_t v = AnyTypeRelation(P);
    ExpectRightParen(P);
    return v;
  }
  if (P.Accept(")")) ThrowScript(MessageId::Syntax, P.Token());
  if (P.Accept("+")) {
    TNestingGuard guard(*this);
    return IntTerm(P);
  }
  if (P.Accept("-")) {
    TNestingGuard guard(*this);
    return Wrap(0 - static_cast<U64>(IntTerm(P)));
  }
  return IntOperand(P);
}

}  // namespace korvo
