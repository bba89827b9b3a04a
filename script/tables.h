#pragma once
// The records of the interpreter's tables and the sorted, case-insensitive table that holds them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo {

enum TValueType : std::uint8_t { vtInteger = 0, vtReal = 1, vtString = 2 };
// ExprType's answer when the current token fixes no type.
inline constexpr int kNoType = -1;

// Entry of FVarList.
struct TVarRecord {
  bool HostDefined = false;
  bool ReadOnly = false;
  bool IsObject = false;
  std::uint8_t VarType = vtInteger;
  std::int64_t IntValue = 0;
  double RealValue = 0.0;
  std::string StrValue;  // never holds a NUL byte
  std::int32_t Index = 0;
};

// Argument slot of one declared parameter.
struct TParamRecord {
  std::uint8_t ParamType = vtInteger;
  std::int64_t IntValue = 0;
  double RealValue = 0.0;
  std::string StrValue;  // never holds a NUL byte
};

// One entry of a prototype's Params: the upper-case parameter name and its record.
struct TParam {
  std::string Name;
  TParamRecord Record;
};
using TParamList = std::vector<TParam>;

// Entry of FProcList or FFuncList.
struct TPrototype {
  bool BuiltIn = false;
  std::int32_t Index = 0;
  TParamList Params;
  std::uint8_t ResultType = vtInteger;  // functions only
};

// A list kept in ascending order of its names, compared without regard to ASCII letter case, and
// searched by binary search. Records live behind unique_ptr so that a pointer to one stays valid
// while other entries come and go.
template <class Record>
class TSortedTable {
 public:
  struct Entry {
    std::string Name;
    std::unique_ptr<Record> Item;
  };

  // Position of name, or nullopt.
  // Names are unique, so a three-way binary search stops at the first equal entry.
  std::optional<std::size_t> Find(std::string_view name) const {
    std::size_t lo = 0;
    std::size_t hi = FEntries.size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      const int c = Compare(FEntries[mid].Name, name);
      if (c == 0) return mid;
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return std::nullopt;
  }
  Record* Lookup(std::string_view name) const {
    auto at = Find(name);
    return at ? FEntries[*at].Item.get() : nullptr;
  }
  // Adds name; the caller has made sure it is not there yet.
  Record& Add(std::string name, std::unique_ptr<Record> item) {
    auto it = LowerBound(name);
    it = FEntries.insert(it, Entry{std::move(name), std::move(item)});
    return *it->Item;
  }
  void Delete(std::size_t at) { FEntries.erase(FEntries.begin() + static_cast<std::ptrdiff_t>(at)); }
  std::size_t Count() const { return FEntries.size(); }
  const std::string& Name(std::size_t at) const { return FEntries[at].Name; }
  Record& Item(std::size_t at) const { return *FEntries[at].Item; }

  // Case-insensitive ordering: ASCII letters fold to upper case, other bytes compare unsigned.
  static int Compare(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char x = kFold[static_cast<unsigned char>(a[i])];
      const unsigned char y = kFold[static_cast<unsigned char>(b[i])];
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }

 private:
  // Every byte folded to upper case, looked up rather than tested: names are compared on every use.
  static constexpr std::array<unsigned char, 256> kFold = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return t;
  }();
  typename std::vector<Entry>::const_iterator LowerBound(std::string_view name) const {
    return std::lower_bound(FEntries.begin(), FEntries.end(), name,
                            [](const Entry& e, std::string_view n) { return Compare(e.Name, n) < 0; });
  }
  typename std::vector<Entry>::iterator LowerBound(std::string_view name) {
    return std::lower_bound(FEntries.begin(), FEntries.end(), name,
                            [](const Entry& e, std::string_view n) { return Compare(e.Name, n) < 0; });
  }

  std::vector<Entry> FEntries;
};

using TVarList = TSortedTable<TVarRecord>;
using TRoutineList = TSortedTable<TPrototype>;

}  // namespace korvo
