#pragma once
// Power status with the encodings of the Windows SYSTEM_POWER_STATUS record.
#include <cstdint>

namespace tavrel::platform {

// Values of SystemPowerStatus::BatteryFlag. The first five are bits and add up (3 % left while
// charging is kBatteryLow | kBatteryCritical | kBatteryCharging); kBatteryFlagUnknown is the whole byte.
enum BatteryFlagBits : std::uint8_t {
  kBatteryHigh = 1,      // more than 66 % left
  kBatteryLow = 2,       // less than 33 % left
  kBatteryCritical = 4,  // less than 5 % left
  kBatteryCharging = 8,
  kNoSystemBattery = 128,
  kBatteryFlagUnknown = 255,  // no battery-state information at all
};

// The charge-level bits (high, low, critical) a known percentage earns.
constexpr std::uint8_t ChargeLevelFlags(std::uint8_t percent) {
  std::uint8_t flag = 0;
  if (percent > 66) flag |= kBatteryHigh;
  if (percent < 33) flag |= kBatteryLow;
  if (percent < 5) flag |= kBatteryCritical;
  return flag;
}

struct SystemPowerStatus {
  std::uint8_t ACLineStatus = 0;          // 0 offline, 1 online, 255 unknown
  std::uint8_t BatteryFlag = 0;           // BatteryFlagBits
  std::uint8_t BatteryLifePercent = 0;    // 0..100, 255 unknown
  std::uint32_t BatteryLifeTime = 0;      // seconds, 0xFFFFFFFF unknown
  std::uint32_t BatteryFullLifeTime = 0;  // seconds, 0xFFFFFFFF unknown
  // Not in the Windows record, which has no such figure: seconds until the battery is full while it
  // charges, 0xFFFFFFFF unknown (always so where the system cannot tell).
  std::uint32_t BatteryTimeToFull = 0xFFFFFFFF;

  bool operator==(const SystemPowerStatus&) const = default;
};

class PowerSource {
 public:
  virtual ~PowerSource() = default;
  // Fills status and returns true, or returns false leaving status untouched.
  virtual bool GetSystemPowerStatus(SystemPowerStatus& status) = 0;
};

}  // namespace tavrel::platform
