#pragma once
// How gtest shows a power snapshot, for the tests that compare whole snapshots.
#include <ostream>

#include "platform/power_source.h"

namespace tavrel::platform {

inline void PrintTo(const SystemPowerStatus& s, std::ostream* os) {
  *os << "{line " << int(s.ACLineStatus) << ", flag " << int(s.BatteryFlag) << ", " << int(s.BatteryLifePercent)
      << "%, life " << s.BatteryLifeTime << ", full life " << s.BatteryFullLifeTime << ", to full "
      << s.BatteryTimeToFull << "}";
}

}  // namespace tavrel::platform
