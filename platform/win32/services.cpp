/*
 * Assembles the Windows backends into one Services bundle. The windowless variant starts from the
 * full set and then changes two of its parts, so a backend added to CreateServices reaches both.
 */
#include "platform/services.h"

#include "platform/win32/code_page.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_collator.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_event_wait.h"
#include "platform/win32/win32_power_source.h"
#include "platform/win32/win32_process_launcher.h"

namespace tavrel::platform {

Services CreateServices() {
  Services services;
  services.desktop = std::make_unique<Win32Desktop>();
  services.events = std::make_unique<Win32EventWait>();
  services.power = std::make_unique<Win32PowerSource>();
  services.clock = std::make_unique<Win32Clock>();
  services.processes = std::make_unique<Win32ProcessLauncher>();
  services.dialogs = std::make_unique<Win32Dialogs>();
  services.collator = std::make_unique<Win32Collator>();
  services.code_page = SystemCodePage();
  return services;
}

Services CreateWindowlessServices() {
  Services services = CreateServices();
  // The event wait is replaced with one told not to watch windows.
  services.events = std::make_unique<Win32EventWait>(/*watch_windows=*/false);
  // Without a desktop, callers see no desktop backend.
  services.desktop.reset();
  return services;
}

}  // namespace tavrel::platform
