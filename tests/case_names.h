#pragma once
// Names for the cases of parameterised suites, so that ctest and failure reports say which case ran:
// `Cases/IntegerValues.Evaluate/Row3_7_div_2` instead of a dump of the case's bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::test_names {

// "Row", the case's place in its table (which keeps names unique), then the letters and digits of a
// text of the case with every other run of bytes as one "_"; at most 48 bytes of it.
inline std::string RowName(std::size_t index, std::string_view text) {
  std::string name = "Row" + std::to_string(index);
  bool gap = true;
  for (char c : text) {
    if (name.size() >= 48) break;
    if (std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 0x80) {
      if (gap) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}
inline std::string RowName(std::size_t index, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + " ";
  return RowName(index, text);
}

// The suite's cases named by their `name` field.
struct ByName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

// The suite's cases named by RowName over one of their fields: ByRowAnd<&Case::text>().
template <auto Field>
struct ByRowAnd {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return RowName(info.index, info.param.*Field);
  }
};

}  // namespace tavrel::test_names
