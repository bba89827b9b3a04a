#include "platform/linux/upower_readings.h"

#include <algorithm>
#include <cmath>

namespace tavrel::platform {

namespace {

// What the battery's state says about mains power when UPower does not say whether it runs on battery:
// the same answers as the battery status files of sysfs give.
struct StateLine {
  std::uint32_t state;
  std::uint8_t line_status;
};
constexpr StateLine kLineStatusByState[] = {{kUPowerStateDischarging, 0},
                                            {kUPowerStateCharging, 1},
                                            {kUPowerStateFullyCharged, 1},
                                            {kUPowerStatePendingCharge, 1}};

bool HasBattery(const UPowerReadings& r) { return r.type == kUPowerTypeBattery && r.is_present != false; }

std::uint8_t LineStatus(const UPowerReadings& r, bool battery) {
  if (r.on_battery) return *r.on_battery ? 0 : 1;
  if (!battery) return 1;
  for (const StateLine& row : kLineStatusByState) {
    if (r.state == row.state) return row.line_status;
  }
  return kUnknownLineStatus;
}

std::uint8_t Percent(const std::optional<double>& percentage) {
  if (!percentage || !std::isfinite(*percentage)) return kUnknownPercent;
  return static_cast<std::uint8_t>(std::clamp(std::round(*percentage), 0.0, 100.0));
}

// UPower's own seconds; 0 and negative mean it does not know.
std::uint32_t Seconds(const std::optional<std::int64_t>& seconds) {
  if (!seconds || *seconds <= 0 || *seconds >= static_cast<std::int64_t>(kUnknownTime)) return kUnknownTime;
  return static_cast<std::uint32_t>(*seconds);
}

std::uint32_t Seconds(const std::optional<double>& energy, const std::optional<double>& rate) {
  if (!energy || !rate || !std::isfinite(*energy) || !std::isfinite(*rate) || *energy < 0 || *rate <= 0) {
    return kUnknownTime;
  }
  const double seconds = 3600.0 * *energy / *rate;
  if (!std::isfinite(seconds) || seconds >= static_cast<double>(kUnknownTime)) return kUnknownTime;
  return static_cast<std::uint32_t>(seconds);
}

}  // namespace

SystemPowerStatus MapUPowerReadings(const UPowerReadings& readings) {
  const bool battery = HasBattery(readings);
  SystemPowerStatus s = StatusBeforeBatteryFigures(LineStatus(readings, battery), battery);
  if (!battery) return s;
  s.BatteryLifePercent = Percent(readings.percentage);
  s.BatteryFlag =
      BatteryFlagOf(s.BatteryLifePercent, readings.state.has_value(), readings.state == kUPowerStateCharging);
  // Life times only while discharging, the time to full only while charging, as with sysfs.
  if (readings.state == kUPowerStateDischarging) {
    s.BatteryLifeTime = Seconds(readings.time_to_empty);
    s.BatteryFullLifeTime = Seconds(readings.energy_full, readings.energy_rate);
  } else if (readings.state == kUPowerStateCharging) {
    s.BatteryTimeToFull = Seconds(readings.time_to_full);
  }
  return s;
}

}  // namespace tavrel::platform
