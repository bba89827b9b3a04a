#pragma once
// Power status with the encodings of the Windows SYSTEM_POWER_STATUS record.
#include <cstdint>

namespace tavrel::platform {

struct SystemPowerStatus {
  std::uint8_t ACLineStatus = 0;         // 0 offline, 1 online, 255 unknown
  std::uint8_t BatteryFlag = 0;          // 1 high, 2 low, 4 critical, 8 charging, 128 none, 255 unknown
  std::uint8_t BatteryLifePercent = 0;   // 0..100, 255 unknown
  std::uint32_t BatteryLifeTime = 0;     // seconds, 0xFFFFFFFF unknown
  std::uint32_t BatteryFullLifeTime = 0; // seconds, 0xFFFFFFFF unknown
};

class PowerSource {
 public:
  virtual ~PowerSource() = default;
  // Fills status and returns true, or returns false leaving status untouched.
  virtual bool GetSystemPowerStatus(SystemPowerStatus& status) = 0;
};

}  // namespace tavrel::platform
