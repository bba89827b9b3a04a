#pragma once
// The built-in caption text, such as "  - AC 87% Charging".
#include <string>

#include "app/battery_status.h"

namespace tavrel {

std::string DefaultCaptionText(const TBatteryStatus& status);

}  // namespace tavrel
