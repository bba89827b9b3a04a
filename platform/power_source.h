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

// What the record's other fields hold when the figure is not known.
inline constexpr std::uint8_t kUnknownLineStatus = 255;
inline constexpr std::uint8_t kUnknownPercent = 255;
inline constexpr std::uint32_t kUnknownTime = 0xFFFFFFFF;

// The charge-level bits (high, low, critical) a known percentage earns.
constexpr std::uint8_t ChargeLevelFlags(std::uint8_t percent) {
  std::uint8_t flag = 0;
  if (percent > 66) flag |= kBatteryHigh;
  if (percent < 33) flag |= kBatteryLow;
  if (percent < 5) flag |= kBatteryCritical;
  return flag;
}

// The flag of a battery: unknown only when neither its charge nor its state can be read; else the
// charge-level bits of a known percentage, and the charging bit.
constexpr std::uint8_t BatteryFlagOf(std::uint8_t percent, bool state_known, bool charging) {
  if (percent == kUnknownPercent && !state_known) return kBatteryFlagUnknown;
  std::uint8_t flag = percent != kUnknownPercent ? ChargeLevelFlags(percent) : 0;
  if (charging) flag |= kBatteryCharging;
  return flag;
}

struct SystemPowerStatus {
  std::uint8_t ACLineStatus = 0;          // 0 offline, 1 online, kUnknownLineStatus
  std::uint8_t BatteryFlag = 0;           // BatteryFlagBits
  std::uint8_t BatteryLifePercent = 0;    // 0..100, kUnknownPercent
  std::uint32_t BatteryLifeTime = 0;      // seconds, kUnknownTime
  std::uint32_t BatteryFullLifeTime = 0;  // seconds, kUnknownTime
  // Not in the Windows record, which has no such figure: seconds until the battery is full while it
  // charges, kUnknownTime (always so where the system cannot tell).
  std::uint32_t BatteryTimeToFull = kUnknownTime;

  bool operator==(const SystemPowerStatus&) const = default;
};

// Where a mapping of the system's figures starts: the line status, no time known; without a battery the
// record is complete (no system battery, percent unknown), with one the battery's figures follow.
constexpr SystemPowerStatus StatusBeforeBatteryFigures(std::uint8_t line_status, bool battery) {
  SystemPowerStatus status;
  status.ACLineStatus = line_status;
  status.BatteryLifeTime = kUnknownTime;
  status.BatteryFullLifeTime = kUnknownTime;
  status.BatteryTimeToFull = kUnknownTime;
  if (!battery) {
    status.BatteryFlag = kNoSystemBattery;
    status.BatteryLifePercent = kUnknownPercent;
  }
  return status;
}

class PowerSource {
 public:
  virtual ~PowerSource() = default;
  // Fills status and returns true, or returns false leaving status untouched.
  virtual bool GetSystemPowerStatus(SystemPowerStatus& status) = 0;
};

}  // namespace tavrel::platform
