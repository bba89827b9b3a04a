#pragma once
// The record Tavrel leaves on a window while its text is in the title, as window properties: the
// lengths of the title's three parts (the window's own prefix, our text, the window's own suffix) and
// a hash of the whole title written. Properties hold numbers only, never pointers, so the record
// outlives the process, and a copy started after a crash can cut the text out again.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/windows_api.h"

namespace tavrel::platform {

// Lengths in UTF-16 units.
struct TitleSplit {
  std::uint32_t prefix = 0;
  std::uint32_t inserted = 0;
  std::uint32_t suffix = 0;
  bool operator==(const TitleSplit&) const = default;
};

// What a window's record properties hold, read back; nothing stands for a property it lacks.
struct TitleRecordValues {
  std::optional<std::uintptr_t> prefix, inserted, suffix, hash;
};

// The values that stand for written split as split; nothing when a part is too long to be recorded.
std::optional<TitleRecordValues> EncodeTitleRecord(std::wstring_view written, const TitleSplit& split);
// The title without our text, when title is still the one the record says was written; nothing for a
// title that changed since, or for values that are not a whole record of ours.
std::optional<std::wstring> RepairedTitle(std::wstring_view title, const TitleRecordValues& values);

// Sets the record on window; false when it could not be set (it is then removed).
bool WriteTitleRecord(HWND window, std::wstring_view written, const TitleSplit& split);
void RemoveTitleRecord(HWND window);
// A top-level window carrying a record: its title, and that title without our text where it is still
// the one the record says was written.
struct RecordedTitle {
  HWND window = nullptr;
  std::wstring title;
  std::optional<std::wstring> repaired;
};
std::vector<RecordedTitle> FindTitleRecords();

}  // namespace tavrel::platform
