/*
 * Fills the snapshot from one platform power reading, copying the numeric fields as given and
 * splitting the battery flag byte into separate booleans.
 */
#include "app/battery_status.h"

namespace tavrel {

bool TBatteryStatus::Refresh() {
  platform::SystemPowerStatus s;
  // It returns before any assignment on failure, so every field keeps the previous snapshot.
  if (!FSource.GetSystemPowerStatus(s)) return false;
  FACLineStatus = s.ACLineStatus;
  FLifePercent = s.BatteryLifePercent;
  FLifeTime = s.BatteryLifeTime;
  FFullLifeTime = s.BatteryFullLifeTime;
  FChargeTime = s.BatteryTimeToFull;
  FHigh = (s.BatteryFlag & platform::kBatteryHigh) != 0;
  FLow = (s.BatteryFlag & platform::kBatteryLow) != 0;
  FCritical = (s.BatteryFlag & platform::kBatteryCritical) != 0;
  FCharging = (s.BatteryFlag & platform::kBatteryCharging) != 0;
  FNoBattery = (s.BatteryFlag & platform::kNoSystemBattery) != 0;
  // This is compared with the whole byte, not tested as a bit like the flags above.
  FUnknown = s.BatteryFlag == platform::kBatteryFlagUnknown;
  return true;
}

}  // namespace tavrel
