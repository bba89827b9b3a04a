#pragma once
// Decimal and hexadecimal digits of number texts.
namespace korvo {

inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit in base 10 or 16 (either letter case), or -1.
inline int DigitValue(char c, int base) {
  if (IsDecimalDigit(c)) return c - '0';
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace korvo
