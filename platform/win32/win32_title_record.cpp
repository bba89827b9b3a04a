/*
 * Keeps a title's three part lengths and a hash of the whole as four tagged numbers in window
 * properties, and reads them back to cut our text out again. WriteTitleRecord stores what
 * EncodeTitleRecord produces. FindTitleRecords reads the properties of each top-level window and
 * hands them to RepairedTitle, which checks tags, lengths and hash, so a partial or stale record
 * yields no repair.
 */
#include "platform/win32/win32_title_record.h"

#include <array>
#include <vector>

#include "platform/win32/window_title.h"

namespace tavrel::platform {
namespace {

// Numbers are stored plus a tag, so that no stored value is 0, which reads as "no property".
constexpr std::uintptr_t kTag = 0x40000000;
// The low 30 bits carry the value and bit 30 the tag, so every stored number fits a 32-bit
// property.
constexpr std::uint32_t kMaxPart = kTag - 1;

constexpr std::array<const wchar_t*, 4> kNames = {L"TavrelTitleRecord.Prefix", L"TavrelTitleRecord.Inserted",
                                                  L"TavrelTitleRecord.Suffix", L"TavrelTitleRecord.Hash"};

// 30 bits of FNV-1a over the UTF-16 units: the same on 32- and 64-bit builds.
std::uintptr_t Hash(std::wstring_view text) {
  std::uint32_t hash = 2166136261u;
  for (const wchar_t unit : text) {
    hash ^= static_cast<std::uint16_t>(unit);
    hash *= 16777619u;
  }
  return hash & kMaxPart;
}

std::optional<std::uint32_t> Untag(const std::optional<std::uintptr_t>& value) {
  // A value lacking the tag, or with any bit set above the part bits other than the tag, is not
  // ours.
  if (!value || (*value & ~kMaxPart) != kTag) return std::nullopt;
  return static_cast<std::uint32_t>(*value & kMaxPart);
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

}  // namespace

std::optional<TitleRecordValues> EncodeTitleRecord(std::wstring_view written, const TitleSplit& split) {
  if (split.prefix > kMaxPart || split.inserted > kMaxPart || split.suffix > kMaxPart) return std::nullopt;
  return TitleRecordValues{kTag | split.prefix, kTag | split.inserted, kTag | split.suffix, kTag | Hash(written)};
}

std::optional<std::wstring> RepairedTitle(std::wstring_view title, const TitleRecordValues& values) {
  const auto prefix = Untag(values.prefix);
  const auto inserted = Untag(values.inserted);
  const auto suffix = Untag(values.suffix);
  const auto hash = Untag(values.hash);
  // A zero inserted length is refused: there would be nothing to cut out.
  if (!prefix || !inserted || !suffix || !hash || *inserted == 0) return std::nullopt;
  // The sum is widened to 64 bits so three parts near kMaxPart cannot wrap. Example: prefix 3,
  // inserted 5, suffix 2 needs a 10-unit title with the stored hash; the repair is units 0..2
  // followed by units 8..9.
  if (std::uint64_t{*prefix} + *inserted + *suffix != title.size() || Hash(title) != *hash) return std::nullopt;
  std::wstring repaired(title.substr(0, *prefix));
  repaired.append(title.substr(*prefix + *inserted));
  return repaired;
}

bool WriteTitleRecord(HWND window, std::wstring_view written, const TitleSplit& split) {
  const std::optional<TitleRecordValues> values = EncodeTitleRecord(written, split);
  if (!values) {
    // Clears any record left from an earlier write, which no longer describes the title.
    RemoveTitleRecord(window);
    return false;
  }
  const std::array<std::uintptr_t, 4> numbers = {*values->prefix, *values->inserted, *values->suffix, *values->hash};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (!::SetPropW(window, kNames[i], reinterpret_cast<HANDLE>(numbers[i]))) {
      // A record set only in part is removed, so none of its properties stay behind.
      RemoveTitleRecord(window);
      return false;
    }
  }
  return true;
}

void RemoveTitleRecord(HWND window) {
  for (const wchar_t* name : kNames) ::RemovePropW(window, name);
}

std::vector<RecordedTitle> FindTitleRecords() {
  std::vector<HWND> windows;
  ::EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
  std::vector<RecordedTitle> found;
  for (HWND window : windows) {
    std::array<std::optional<std::uintptr_t>, 4> read;
    bool carries = false;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (HANDLE value = ::GetPropW(window, kNames[i])) {
        read[i] = reinterpret_cast<std::uintptr_t>(value);
        carries = true;
      }
    }
    // A window carrying at least one property is reported even when its record is incomplete; its
    // repaired title is then empty.
    if (!carries) continue;
    std::wstring title = ReadWindowTitle(window);
    std::optional<std::wstring> repaired = RepairedTitle(title, {read[0], read[1], read[2], read[3]});
    found.push_back({window, std::move(title), std::move(repaired)});
  }
  return found;
}

}  // namespace tavrel::platform
