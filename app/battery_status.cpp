#include "app/battery_status.h"

namespace tavrel {

bool TBatteryStatus::Refresh() {
  platform::SystemPowerStatus s;
  if (!source_.GetSystemPowerStatus(s)) return false;
  FACLineStatus = s.ACLineStatus;
  FLifePercent = s.BatteryLifePercent;
  FLifeTime = s.BatteryLifeTime;
  FFullLifeTime = s.BatteryFullLifeTime;
  FHigh = (s.BatteryFlag & 1) != 0;
  FLow = (s.BatteryFlag & 2) != 0;
  FCritical = (s.BatteryFlag & 4) != 0;
  FCharging = (s.BatteryFlag & 8) != 0;
  FNoBattery = (s.BatteryFlag & 128) != 0;
  FUnknown = s.BatteryFlag == 255;
  return true;
}

}  // namespace tavrel
