#pragma once
// What UPower reports of the machine's power, and how it maps onto the encodings of SYSTEM_POWER_STATUS
// by the same rules as the sysfs reading.
#include <cstdint>
#include <optional>

#include "platform/power_source.h"

namespace tavrel::platform {

// UPower's device types and states as it publishes them; only the ones the mapping tells apart.
inline constexpr std::uint32_t kUPowerTypeBattery = 2;
enum UPowerState : std::uint32_t {
  kUPowerStateUnknown = 0,
  kUPowerStateCharging = 1,
  kUPowerStateDischarging = 2,
  kUPowerStateEmpty = 3,
  kUPowerStateFullyCharged = 4,
  kUPowerStatePendingCharge = 5,  // on mains, not charging
  kUPowerStatePendingDischarge = 6,
};

// The properties as UPower reported them. A member is empty when the property is missing or not of its
// type; every device member is empty when there is no display device.
struct UPowerReadings {
  std::optional<bool> on_battery{};  // of the daemon itself
  // The display device, UPower's one battery made of all the system's batteries.
  std::optional<std::uint32_t> type{};
  std::optional<std::uint32_t> state{};
  std::optional<bool> is_present{};
  std::optional<double> percentage{};           // 0..100
  std::optional<double> energy_full{};          // Wh
  std::optional<double> energy_rate{};          // W
  std::optional<std::int64_t> time_to_empty{};  // s, 0 when UPower does not know
  std::optional<std::int64_t> time_to_full{};   // s, 0 when UPower does not know

  bool operator==(const UPowerReadings&) const = default;
};

// The snapshot for the readings. No battery unless the display device is a battery that is present.
SystemPowerStatus MapUPowerReadings(const UPowerReadings& readings);

}  // namespace tavrel::platform
