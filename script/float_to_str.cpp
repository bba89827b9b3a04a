// FloatToStr: the general number format with 15 significant digits.
#include <charconv>
#include <cmath>
#include <string>

#include "script/korvo.h"

namespace korvo {

// Returns "NAN", "INF", "-INF" or "0" before any digit work, so every value that reaches the
// scientific step is finite and nonzero.
std::string FloatToStr(double Value) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  if (Value == 0.0) return "0";
  // d.dddddddddddddde±x: the value rounded to 15 significant digits, locale-independent.
  char buf[32];
  // A precision of 14 places after the point gives 15 significant digits. Only the magnitude is
  // formatted, and the sign is added to the output below.
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific, 14);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e_at = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_at)) {
    if (c != '.') digits.push_back(c);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // E: the exponent of the value written as 0.d1d2d3... x 10^E.
  const int e = std::stoi(std::string(sci.substr(e_at + 1))) + 1;

  std::string out = Value < 0 ? "-" : "";
  // Values with E from -3 to 15 are written plainly. For 1234.5, digits is 12345 and E is 4,
  // giving 1234.5. For 0.00012, E is -3, giving 0.00012. For 0.000012, E is -4, so it falls
  // through to 1.2E-5.
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-e), '0');
      out += digits;
    } else if (digits.size() <= static_cast<std::size_t>(e)) {
      out += digits;
      out.append(static_cast<std::size_t>(e) - digits.size(), '0');
    } else {
      out.append(digits, 0, static_cast<std::size_t>(e));
      out += '.';
      out.append(digits, static_cast<std::size_t>(e), std::string::npos);
    }
  } else {
    // Exponent form writes d.ddd, so the printed exponent is E - 1. For 1e20, digits is 1 and E is
    // 21, giving 1E20.
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1, std::string::npos);
    }
    out += 'E';
    out += std::to_string(e - 1);
  }
  return out;
}

}  // namespace korvo
