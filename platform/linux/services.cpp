// The Linux set of services: windows over X11 (and the one wait on its connection), power from UPower or sysfs,
// POSIX clock and processes, dialogs through the companion program, collation through ICU and the locale's
// code page.
#include "platform/services.h"

#include "platform/linux/code_page.h"
#include "platform/linux/desktop_power_source.h"
#include "platform/linux/dialog_client.h"
#include "platform/linux/icu_collator.h"
#include "platform/linux/poll_event_wait.h"
#include "platform/linux/posix_clock.h"
#include "platform/linux/posix_process_launcher.h"
#include "platform/linux/x11_desktop.h"

namespace tavrel::platform {

Services CreateServices() {
  Services services;
  services.code_page = SystemCodePage();
  auto desktop = std::make_unique<X11Desktop>();
  auto power = CreatePowerSource();
  // UPower announces its changes on the bus, so the wait watches that connection too.
  services.events = std::make_unique<PollEventWait>(*desktop, power.get());
  services.desktop = std::move(desktop);
  services.power = std::move(power);
  services.clock = std::make_unique<PosixClock>();
  services.processes = std::make_unique<PosixProcessLauncher>();
  services.dialogs = std::make_unique<DialogClient>();
  services.collator = std::make_unique<IcuCollator>(services.code_page);
  return services;
}

}  // namespace tavrel::platform
