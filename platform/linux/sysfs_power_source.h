#pragma once
// Power status from the kernel's power_supply class in sysfs, in the encodings of SYSTEM_POWER_STATUS.
#include <string>

#include "platform/power_source.h"

namespace tavrel::platform {

// $TAVREL_POWER_SUPPLY_DIR when set and not empty, else /sys/class/power_supply.
std::string PowerSupplyDir();

class SysfsPowerSource : public PowerSource {
 public:
  explicit SysfsPowerSource(std::string root = PowerSupplyDir());
  // False, leaving status untouched, when the folder exists but cannot be listed; a missing folder
  // means no supplies.
  bool GetSystemPowerStatus(SystemPowerStatus& status) override;

 private:
  std::string root_;
};

}  // namespace tavrel::platform
