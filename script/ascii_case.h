#pragma once
// ASCII letter case: names and keywords of scripts are matched without regard to it. Other bytes,
// those of double-byte characters included, are left as they are.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace korvo {

// Every byte with a..z folded to A..Z, looked up rather than tested: names and keywords are
// compared on every use.
inline constexpr std::array<unsigned char, 256> kUpperFold = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return t;
}();

inline unsigned char FoldedByte(char c) { return kUpperFold[static_cast<unsigned char>(c)]; }

// The text with a..z upper-cased; lengths never change.
inline std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(FoldedByte(c));
  return out;
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldedByte(a[i]) != FoldedByte(b[i])) return false;
  }
  return true;
}

// Ordering without regard to ASCII letter case; the folded bytes compare unsigned.
inline int CompareIgnoreCase(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = FoldedByte(a[i]);
    const unsigned char y = FoldedByte(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace korvo
