/*
 * Derives from one battery snapshot a class word, an optional percentage and a tooltip, and writes
 * the caption text as a plain line or as one JSON object carrying all of them. StatusClass decides
 * the class once; the other functions branch on its exact strings, so those strings must stay in
 * step.
 */
#include "app/status_bar_line.h"

#include <nlohmann/json.hpp>

#include "messages/messages.h"
#include "platform/power_source.h"

namespace tavrel {
namespace {

using messages::FormatText;
using messages::MessageId;

// These are the only ACLineStatus values told apart here; any other value ends as "unknown" unless
// no-battery or charging already decided the class.
constexpr std::uint8_t kOnBattery = 0;
constexpr std::uint8_t kOnMains = 1;

// The class's state in words.
MessageId StateWords(std::string_view status_class) {
  if (status_class == "no-battery") return MessageId::PrintStateNoBattery;
  if (status_class == "charging") return MessageId::PrintStateCharging;
  if (status_class == "critical") return MessageId::PrintStateCritical;
  if (status_class == "discharging") return MessageId::PrintStateDischarging;
  if (status_class == "full") return MessageId::PrintStateFull;
  return MessageId::PrintStateUnknown;
}

// Gives whole hours and the remaining minutes and drops the seconds: 5000 seconds give 1 and 23.
std::string HoursMinutes(std::uint32_t seconds) {
  return FormatText(MessageId::PrintHoursMinutes,
                    {std::to_string(seconds / 3600), std::to_string(seconds % 3600 / 60)});
}

}  // namespace

std::string_view StatusClass(const TBatteryStatus& status, bool readable) {
  // Checked first: an unknown flag has every bit set, the no-battery bit among them.
  if (!readable || status.Unknown()) return "unknown";
  if (status.NoBattery()) return "no-battery";
  if (status.Charging()) return "charging";
  // Charging is tested before the mains line, so a charging battery is "charging" whatever
  // ACLineStatus says; the critical flag counts only on battery.
  if (status.ACLineStatus() == kOnBattery) return status.Critical() ? "critical" : "discharging";
  if (status.ACLineStatus() == kOnMains) return "full";
  return "unknown";
}

std::optional<int> StatusPercentage(const TBatteryStatus& status, bool readable) {
  const std::string_view status_class = StatusClass(status, readable);
  if (status_class == "unknown" || status_class == "no-battery") return std::nullopt;
  if (status.LifePercent() == platform::kUnknownPercent) return std::nullopt;
  return status.LifePercent();
}

std::string StatusTooltip(const TBatteryStatus& status, bool readable) {
  const std::string_view status_class = StatusClass(status, readable);
  std::string words(messages::MessageText(StateWords(status_class)));
  if (const std::optional<int> percent = StatusPercentage(status, readable)) {
    words = FormatText(MessageId::PrintWithPercent, {words, std::to_string(*percent)});
  }
  // Time left is added only on battery and time to full only while charging; an unknown time
  // leaves the words unchanged.
  const bool on_battery = status_class == "discharging" || status_class == "critical";
  if (on_battery && status.LifeTime() != platform::kUnknownTime) {
    words = FormatText(MessageId::PrintTimeLeft, {words, HoursMinutes(status.LifeTime())});
  } else if (status_class == "charging" && status.ChargeTime() != platform::kUnknownTime) {
    words = FormatText(MessageId::PrintTimeToFull, {words, HoursMinutes(status.ChargeTime())});
  }
  return words;
}

std::string PlainLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    // Covers C0 controls and DEL; bytes 0x80 and up stay, so UTF-8 sequences pass through
    // untouched.
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  line += '\n';
  return line;
}

std::string JsonLine(std::string_view text, const TBatteryStatus& status, bool readable) {
  // ordered_json keeps insertion order, so every line lists text, tooltip, class and percentage in
  // that order.
  nlohmann::ordered_json object;
  object["text"] = std::string(text);
  object["tooltip"] = StatusTooltip(status, readable);
  object["class"] = std::string(StatusClass(status, readable));
  const std::optional<int> percent = StatusPercentage(status, readable);
  object["percentage"] = percent ? nlohmann::ordered_json(*percent) : nlohmann::ordered_json(nullptr);
  // dump() never writes a raw line feed: control characters leave as \n, \u001b and the like.
  std::string line = object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  line += '\n';
  return line;
}

}  // namespace tavrel
