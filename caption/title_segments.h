#pragma once
// The split of a caption into the window's own prefix, the inserted text and the window's own suffix.
#include <array>
#include <string>

namespace tavrel::caption {

// TLiStr: the title segment store (the prefix, inserted text and suffix of one caption).
class TLiStr {
 public:
  static constexpr int kPrefix = 0;
  static constexpr int kInserted = 1;
  static constexpr int kSuffix = 2;

  TLiStr() = default;

  // Makes every slot empty.
  void Clear();
  // Prefix + inserted text + suffix.
  std::string Join() const;
  // index is kPrefix, kInserted or kSuffix.
  const std::string& GetItem(int index) const;
  void SetItem(int index, std::string text);

 private:
  static constexpr int FCount = 3;
  std::array<std::string, FCount> FItems;
};

}  // namespace tavrel::caption
