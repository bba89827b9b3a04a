/*
 * Serves power status from UPower when possible and from sysfs otherwise. A failed connect or call
 * drops UPower and sets a retry time. Each refresh then reads sysfs at once until that time has
 * passed, and only then connects again.
 */
#include "platform/linux/desktop_power_source.h"

#include <cstdlib>
#include <utility>

namespace tavrel::platform {

DesktopPowerSource::DesktopPowerSource(Settings settings)
    : settings_(std::move(settings)), sysfs_(settings_.sysfs_root) {}

void DesktopPowerSource::DropUPower() {
  upower_.reset();
  // Setting the time here stops a UPower that is down from being reconnected on every refresh,
  // which would cost a call timeout each time.
  retry_at_ = std::chrono::steady_clock::now() + settings_.retry_after;
}

bool DesktopPowerSource::GetSystemPowerStatus(SystemPowerStatus& status) {
  // A connect is tried only when none is held and either there was no failure yet or the retry
  // time has passed.
  if (settings_.use_upower && !upower_ && (!retry_at_ || std::chrono::steady_clock::now() >= *retry_at_)) {
    upower_ = UPowerPowerSource::Connect(settings_.call_timeout);
    if (!upower_) DropUPower();
  }
  if (upower_) {
    if (upower_->GetSystemPowerStatus(status)) return true;
    DropUPower();
  }
  // The fallback is read in the same refresh, whether UPower failed now or is waiting for its
  // retry.
  return sysfs_.GetSystemPowerStatus(status);
}

PowerWatchRequest DesktopPowerSource::WatchRequest() { return upower_ ? upower_->WatchRequest() : PowerWatchRequest{}; }

bool DesktopPowerSource::ProcessPowerChanges() {
  if (!upower_) return false;
  const bool changed = upower_->ProcessPowerChanges();
  // A bus that has gone stays readable for ever; let go of it now, the next refresh reads sysfs.
  if (upower_->Broken()) DropUPower();
  return changed;
}

std::unique_ptr<DesktopPowerSource> CreatePowerSource() {
  const char* dir = std::getenv("TAVREL_POWER_SUPPLY_DIR");
  // An empty value counts as unset, so UPower stays on.
  const bool redirected = dir != nullptr && *dir != '\0';
  return std::make_unique<DesktopPowerSource>(
      DesktopPowerSource::Settings{.sysfs_root = PowerSupplyDir(), .use_upower = !redirected});
}

}  // namespace tavrel::platform
