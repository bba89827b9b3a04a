#pragma once
// The records of the interpreter's tables and the sorted, case-insensitive table that holds them.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/ascii_case.h"

namespace korvo {

// The type of a script value: of a variable, a parameter or a function's result.
enum TValueType : std::uint8_t { vtInteger = 0, vtReal = 1, vtString = 2 };
// What a procedure gives back: nothing.
struct TNoValue {};
// ExprType's answer when the current token fixes no type.
inline constexpr int kNoType = -1;

// A variable or constant of the script or the host: the entry of FVarList.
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

// A declared routine, built-in or host, as its prototype line declares it: the entry of FProcList
// or FFuncList.
struct TPrototype {
  bool BuiltIn = false;
  std::int32_t Index = 0;
  TParamList Params;
  std::uint8_t ResultType = vtInteger;  // functions only
};

// A list kept in ascending order of its names, compared without regard to ASCII letter case, and
// searched through a hash index over the case-folded names: operands, calls and statements look
// names up on every use. Records live behind unique_ptr so that a pointer to one stays valid while
// other entries come and go.
template <class Record>
class TSortedTable {
 public:
  struct Entry {
    std::string Name;
    std::unique_ptr<Record> Item;
    std::uint32_t Hash = 0;  // HashName(Name)
  };

  // Position of name, or nullopt.
  std::optional<std::size_t> Find(std::string_view name) const {
    if (FStale || FSlots.empty()) Reindex();
    const std::uint32_t h = HashName(name);
    for (std::size_t i = h & FMask;; i = (i + 1) & FMask) {
      const TSlot s = FSlots[i];
      if (s.Pos == 0) return std::nullopt;
      const Entry& e = FEntries[s.Pos - 1];
      if (s.Hash == h && EqualsIgnoreCase(e.Name, name)) return s.Pos - 1;
    }
  }
  Record* Lookup(std::string_view name) const {
    auto at = Find(name);
    return at ? FEntries[*at].Item.get() : nullptr;
  }
  // Adds name; the caller has made sure it is not there yet.
  Record& Add(std::string name, std::unique_ptr<Record> item) {
    ++FGeneration;
    const std::uint32_t h = HashName(name);
    const auto at = static_cast<std::size_t>(LowerBound(name) - FEntries.begin());
    FEntries.insert(FEntries.begin() + static_cast<std::ptrdiff_t>(at), Entry{std::move(name), std::move(item), h});
    if (!FStale && FEntries.size() * 2 <= FSlots.size()) {
      // The entries behind the new one moved up by one; the index follows them.
      for (TSlot& s : FSlots) {
        if (s.Pos > at) ++s.Pos;
      }
      Place(at, h);
    } else {
      FStale = true;
    }
    return *FEntries[at].Item;
  }
  void Delete(std::size_t at) {
    ++FGeneration;
    FEntries.erase(FEntries.begin() + static_cast<std::ptrdiff_t>(at));
    FStale = true;  // rebuilt on the next search, so that a run of deletions costs one rebuild
  }
  std::size_t Count() const { return FEntries.size(); }
  // Counts the changes of the table: what was found in it stays found while this stays the same.
  std::uint64_t Generation() const { return FGeneration; }
  const std::string& Name(std::size_t at) const { return FEntries[at].Name; }
  Record& Item(std::size_t at) const { return *FEntries[at].Item; }

  // Case-insensitive ordering: ASCII letters fold to upper case, other bytes compare unsigned.
  static int Compare(std::string_view a, std::string_view b) { return CompareIgnoreCase(a, b); }

 private:
  // FNV-1a over the folded bytes, so that names that Compare equal hash alike.
  static std::uint32_t HashName(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ FoldedByte(c)) * 16777619u;
    return h;
  }
  // One slot of the open-addressing index: Pos is the entry's position plus one, 0 for a free slot.
  struct TSlot {
    std::size_t Pos = 0;
    std::uint32_t Hash = 0;
  };
  void Place(std::size_t at, std::uint32_t h) const {
    std::size_t i = h & FMask;
    while (FSlots[i].Pos != 0) i = (i + 1) & FMask;
    FSlots[i] = TSlot{at + 1, h};
  }
  // At most half the slots are used, so every probe sequence reaches a free slot.
  void Reindex() const {
    std::size_t size = 16;
    while (size < FEntries.size() * 2) size *= 2;
    FSlots.assign(size, TSlot{});
    FMask = size - 1;
    for (std::size_t at = 0; at < FEntries.size(); ++at) Place(at, FEntries[at].Hash);
    FStale = false;
  }
  typename std::vector<Entry>::const_iterator LowerBound(std::string_view name) const {
    return std::lower_bound(FEntries.begin(), FEntries.end(), name,
                            [](const Entry& e, std::string_view n) { return Compare(e.Name, n) < 0; });
  }
  typename std::vector<Entry>::iterator LowerBound(std::string_view name) {
    return std::lower_bound(FEntries.begin(), FEntries.end(), name,
                            [](const Entry& e, std::string_view n) { return Compare(e.Name, n) < 0; });
  }

  std::vector<Entry> FEntries;
  std::uint64_t FGeneration = 0;
  // The index is derived from FEntries alone; it is rebuilt lazily after deletions and growth.
  mutable std::vector<TSlot> FSlots;
  mutable std::size_t FMask = 0;
  mutable bool FStale = true;
};

// The tables of variables (FVarList) and of routines (FProcList, FFuncList).
using TVarList = TSortedTable<TVarRecord>;
using TRoutineList = TSortedTable<TPrototype>;

}  // namespace korvo
