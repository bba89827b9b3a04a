#pragma once
// TBatteryStatus: one snapshot of the machine's power state, in the encodings of SYSTEM_POWER_STATUS.
#include <cstdint>

#include "platform/power_source.h"

namespace tavrel {

class TBatteryStatus {
 public:
  // An empty snapshot (every field zero or false) until the first Refresh.
  explicit TBatteryStatus(platform::PowerSource& source) : FSource(source) {}

  // Takes a new snapshot; false when the platform could not report one, the fields then keep their values.
  bool Refresh();

  // The snapshot's fields, encoded as described below.
  std::uint8_t ACLineStatus() const { return FACLineStatus; }
  std::uint8_t LifePercent() const { return FLifePercent; }
  std::uint32_t LifeTime() const { return FLifeTime; }
  std::uint32_t FullLifeTime() const { return FFullLifeTime; }
  std::uint32_t ChargeTime() const { return FChargeTime; }
  bool High() const { return FHigh; }
  bool Low() const { return FLow; }
  bool Critical() const { return FCritical; }
  bool Charging() const { return FCharging; }
  bool NoBattery() const { return FNoBattery; }
  bool Unknown() const { return FUnknown; }

 private:
  platform::PowerSource& FSource;   // where each Refresh asks
  std::uint8_t FACLineStatus = 0;   // 0 battery, 1 mains, 255 unknown
  std::uint8_t FLifePercent = 0;    // charge left, 0..100, 255 unknown
  std::uint32_t FLifeTime = 0;      // seconds left, 4294967295 unknown
  std::uint32_t FFullLifeTime = 0;  // seconds on a full charge, 4294967295 unknown
  std::uint32_t FChargeTime = 0;    // seconds until the battery is full, 4294967295 unknown
  // The battery flag split into its bits; FUnknown is the whole byte being 255.
  bool FHigh = false;
  bool FLow = false;
  bool FCritical = false;
  bool FCharging = false;
  bool FNoBattery = false;
  bool FUnknown = false;
};

// How a flag or status value is published to scripts: -1 for non-zero (true), 0 for zero (false).
inline std::int64_t FlagValue(std::uint64_t value) { return value != 0 ? -1 : 0; }

}  // namespace tavrel
