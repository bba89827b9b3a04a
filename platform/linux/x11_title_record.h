#pragma once
// The record Tavrel leaves on a window while its text is in the title: the window's own title
// properties, the text inserted, the whole title written and both title properties as written. It
// outlives the process, so that a copy started after a crash can put the title back. Kept as the bytes
// of a property of Tavrel's own type.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/x11_title_properties.h"

namespace tavrel::platform::x11 {

// The property's name, which is also its type.
inline constexpr char kTitleRecordAtom[] = "_TAVREL_TITLE_RECORD";
// A record longer than this is not one of ours (titles are spliced only up to 64 KiB).
inline constexpr std::size_t kMaxTitleRecordBytes = 1024 * 1024;

struct TitleRecord {
  TitleProperties own;                 // the window's own title, exactly
  std::string inserted;                // our text, UTF-8
  std::string written;                 // the title as written, UTF-8
  TitleProperties written_properties;  // both title properties as written, exactly
  bool operator==(const TitleRecord&) const = default;
};

std::string EncodeTitleRecord(const TitleRecord& record);
// Nothing for bytes that are not a whole, well-formed record of this layout (or longer than
// kMaxTitleRecordBytes), such as a record of the earlier layout, which lacks the properties as written.
std::optional<TitleRecord> DecodeTitleRecord(std::string_view bytes);

}  // namespace tavrel::platform::x11
