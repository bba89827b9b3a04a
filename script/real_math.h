#pragma once
// REAL arithmetic of the engine. The floating-point unit does not trap, so every operation checks its
// result: a division by zero, an invalid operation and an overflow end the run with the arithmetic
// error instead of letting an infinity or a NaN into a script value.
#include <cmath>
#include <cstdint>

#include "script/errors.h"

namespace korvo {

inline double CheckedReal(double r) {
  if (std::isnan(r)) ThrowArithmetic(MessageId::InvalidOp);
  if (std::isinf(r)) ThrowArithmetic(MessageId::FloatOverflow);
  return r;
}

inline double RealAdd(double a, double b) { return CheckedReal(a + b); }
inline double RealSub(double a, double b) { return CheckedReal(a - b); }
inline double RealMul(double a, double b) { return CheckedReal(a * b); }
inline double RealDiv(double a, double b) {
  if (b == 0.0) ThrowArithmetic(a == 0.0 || std::isnan(a) ? MessageId::InvalidOp : MessageId::FloatDivByZero);
  return CheckedReal(a / b);
}

// Truncation toward zero; a value outside the Int64 range (or no number at all) is an invalid operation.
inline std::int64_t RealToInt(double v) {
  const double t = std::trunc(v);
  if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) ThrowArithmetic(MessageId::InvalidOp);
  return static_cast<std::int64_t>(t);
}

}  // namespace korvo
