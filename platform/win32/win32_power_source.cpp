/*
 * Fills the platform's power status through query_, which is GetSystemPowerStatus unless a test
 * passes another function.
 */
#include "platform/win32/win32_power_source.h"

namespace tavrel::platform {

bool Win32PowerSource::GetSystemPowerStatus(SystemPowerStatus& status) {
  SYSTEM_POWER_STATUS system{};
  // On failure status is left untouched and false is returned.
  if (!query_(&system)) return false;
  status.ACLineStatus = system.ACLineStatus;
  status.BatteryFlag = system.BatteryFlag;
  status.BatteryLifePercent = system.BatteryLifePercent;
  status.BatteryLifeTime = system.BatteryLifeTime;
  status.BatteryFullLifeTime = system.BatteryFullLifeTime;
  status.BatteryTimeToFull = kUnknownTime;  // GetSystemPowerStatus has no time to full
  return true;
}

}  // namespace tavrel::platform
