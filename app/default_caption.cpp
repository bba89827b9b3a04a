#include "app/default_caption.h"

namespace tavrel {

std::string DefaultCaptionText(const TBatteryStatus& status) {
  std::string text = "  - ";
  text += status.ACLineStatus() == 1 ? "AC " : "DC ";
  text += std::to_string(status.LifePercent());
  text += "%";
  if (status.Charging()) text += " Charging";
  return text;
}

}  // namespace tavrel
