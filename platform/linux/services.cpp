// The Linux set of services: windows over sway's IPC under sway, else over X11 (and the one wait on that
// connection), power from UPower or sysfs, POSIX clock and processes, dialogs through the companion program,
// collation through ICU and the locale's code page.
#include "platform/services.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/linux/code_page.h"
#include "platform/linux/desktop_choice.h"
#include "platform/linux/desktop_power_source.h"
#include "platform/linux/dialog_client.h"
#include "platform/linux/icu_collator.h"
#include "platform/linux/poll_event_wait.h"
#include "platform/linux/posix_clock.h"
#include "platform/linux/posix_process_launcher.h"
#include "platform/linux/sway_desktop.h"
#include "platform/linux/sway_formatted_windows.h"
#include "platform/linux/x11_desktop.h"
#include "platform/linux/xwayland_desktop.h"

namespace tavrel::platform {
namespace {

// What every program gets whatever it serves.
void AddCommonServices(Services& services) {
  services.clock = std::make_unique<PosixClock>();
  services.processes = std::make_unique<PosixProcessLauncher>();
  services.dialogs = std::make_unique<DialogClient>();
  services.collator = std::make_unique<IcuCollator>(services.code_page);
}

}  // namespace

Services CreateServices() {
  Services services;
  services.code_page = SystemCodePage();
  auto power = CreatePowerSource();
  // UPower announces its changes on the bus, so the wait watches that connection too.
  const DesktopChoice choice = CurrentDesktopChoice();
  if (choice.kind == DesktopChoice::Kind::kSway) {
    auto desktop = std::make_unique<SwayDesktop>(choice.sway_socket, SwayBaseFormat(std::getenv),
                                                 sway::FormattedWindowsPath(choice.sway_socket));
    services.events = std::make_unique<PollEventWait>(static_cast<WindowChangeSource&>(*desktop), power.get());
    services.desktop = std::move(desktop);
  } else {
    auto x11 = std::make_unique<X11Desktop>();
    services.events = std::make_unique<PollEventWait>(*x11, power.get());
    if (choice.kind == DesktopChoice::Kind::kX11) {
      services.desktop = std::move(x11);
    } else {
      services.desktop = std::make_unique<XWaylandDesktop>(
          std::move(x11), choice.kind == DesktopChoice::Kind::kXWaylandOnly, choice.desktop_name);
    }
  }
  services.power = std::move(power);
  AddCommonServices(services);
  return services;
}

Services CreateWindowlessServices() {
  Services services;
  services.code_page = SystemCodePage();
  auto power = CreatePowerSource();
  services.events = std::make_unique<PollEventWait>(power.get(), STDOUT_FILENO);
  services.power = std::move(power);
  AddCommonServices(services);
  return services;
}

}  // namespace tavrel::platform
