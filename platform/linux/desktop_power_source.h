#pragma once
// The Linux power source: the desktop's own figures from UPower while the system bus carries it, else
// the kernel's from sysfs. When UPower fails, sysfs serves in the same refresh, so there is no gap.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/power_change_watch.h"
#include "platform/linux/sysfs_power_source.h"
#include "platform/linux/upower_power_source.h"
#include "platform/power_source.h"

namespace tavrel::platform {

// Each bus call waits at most this long, so that a refresh's two calls to a UPower that stopped
// answering stay within a second.
inline constexpr std::chrono::milliseconds kUPowerCallTimeout{400};
// How long after UPower failed it is asked again (it may have been restarted).
inline constexpr std::chrono::seconds kUPowerRetryAfter{60};

class DesktopPowerSource : public PowerSource, public PowerChangeWatch {
 public:
  struct Settings {
    std::string sysfs_root;
    bool use_upower = true;
    std::chrono::microseconds call_timeout = kUPowerCallTimeout;
    std::chrono::milliseconds retry_after = kUPowerRetryAfter;
  };
  // Connects to nothing yet: the first refresh does.
  explicit DesktopPowerSource(Settings settings);

  bool GetSystemPowerStatus(SystemPowerStatus& status) override;
  // The bus connection while UPower serves; fd -1 (re-read on a timer) while sysfs does.
  PowerWatchRequest WatchRequest() override;
  bool ProcessPowerChanges() override;

 private:
  void DropUPower();

  Settings settings_;
  SysfsPowerSource sysfs_;
  std::unique_ptr<UPowerPowerSource> upower_;
  // When UPower may be tried again; empty while it may be tried at once.
  std::optional<std::chrono::steady_clock::time_point> retry_at_;
};

// UPower unless $TAVREL_POWER_SUPPLY_DIR names a power-supply folder to read instead.
std::unique_ptr<DesktopPowerSource> CreatePowerSource();

}  // namespace tavrel::platform
