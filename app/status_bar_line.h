#pragma once
// The lines `tavrel --print` writes for status bars: the text alone, or one JSON object in the shape
// status bars read ({"text", "tooltip", "class", "percentage"}). Each line is one change and ends in a
// line feed, so a text with control characters in it never breaks a line in two.
#include <optional>
#include <string>
#include <string_view>

#include "app/battery_status.h"

namespace tavrel {

enum class PrintFormat { kPlain, kJson };

// What the snapshot says, for a bar's styling: "unknown" when the state could not be read (readable
// false, or the battery flag unknown), "no-battery", "charging", on battery "critical" (the critical
// flag, under 5 %) or "discharging", on mains while not charging "full"; "unknown" as well when it is
// known neither whether the machine is on mains nor whether the battery charges.
std::string_view StatusClass(const TBatteryStatus& status, bool readable);

// The charge in percent; none when the class is "unknown" or "no-battery", or the percentage is unknown.
std::optional<int> StatusPercentage(const TBatteryStatus& status, bool readable);

// The state in words in the user's language, with the charge and, where known, the time left (on battery)
// or until full (while charging).
std::string StatusTooltip(const TBatteryStatus& status, bool readable);

// The text as one line: every control character (line feeds and tabs too) becomes a blank; a line feed
// ends it.
std::string PlainLine(std::string_view text);

// The JSON object as one line ending in a line feed; control characters are escaped, bytes that are no
// UTF-8 become U+FFFD.
std::string JsonLine(std::string_view text, const TBatteryStatus& status, bool readable);

}  // namespace tavrel
