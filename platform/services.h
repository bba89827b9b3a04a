#pragma once
// The operating-system services a program of Tavrel works with, built together in one place by the
// backend of the system it runs on (platform/<system>/services.cpp). Everything above platform/ reaches
// the system through these and the free functions of the other platform headers.
#include <memory>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/collation.h"
#include "platform/dialogs.h"
#include "platform/event_wait.h"
#include "platform/message_pump.h"
#include "platform/power_source.h"
#include "platform/process_launcher.h"
#include "platform/window_system.h"

namespace tavrel::platform {

// The desktop's windows and the connection that carries them.
class Desktop : public WindowSystem, public MessagePump {
 public:
  // Connects now; the window operations otherwise connect on first use. Throws PlatformError naming
  // the display when it cannot be reached; does nothing when already connected.
  virtual void Open() = 0;
  // Takes the text a copy that ended without cleaning up left in titles out again, where the title
  // still is what that copy wrote; called once the desktop is open, before the first splice.
  virtual void RepairTitles() {}
};

// One of each service, owned together. Members are created cheaply: nothing connects or loads a
// library before it is first used.
struct Services {
  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<PowerSource> power;
  // Watches the desktop (and the power source, where it announces changes), so it is declared after
  // both and goes first.
  std::unique_ptr<EventWait> events;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<ProcessLauncher> processes;
  std::unique_ptr<Dialogs> dialogs;
  std::unique_ptr<Collator> collator;
  CodePage code_page = CodePage::Utf8;
};

// The services of the system the program was built for.
Services CreateServices();

// The same for a program that serves no window and writes to its standard output: desktop is null and
// nothing of a desktop is opened or watched; the wait ends as a stop when the standard output's reader
// goes away, where the system tells (a closed pipe on Linux).
Services CreateWindowlessServices();

}  // namespace tavrel::platform
