#pragma once
// The running program's wait on Linux: one poll on the desktop's connection (X11, or sway's event socket),
// the stop signals' pipe, the look signal's pipe (a later launch's stop request) and, when the power source
// announces its changes, that source's bus connection, with a timeout or none.
#include <cstdint>
#include <memory>

#include "platform/event_wait.h"
#include "platform/linux/power_change_watch.h"
#include "platform/linux/window_change_source.h"
#include "platform/linux/x11_desktop.h"

namespace tavrel::platform {

class PollEventWait final : public EventWait {
 public:
  // desktop and power must outlive the wait; power may be null (nothing announces power changes).
  PollEventWait(X11Desktop& desktop, PowerChangeWatch* power);
  PollEventWait(WindowChangeSource& desktop, PowerChangeWatch* power);

  Wakening Wait(std::uint32_t milliseconds) override;
  bool ReportsWindowChanges() override;
  // While UPower's signals arrive on the bus; the look signal brings the stop request.
  bool ReportsPowerAndStopRequests() override;

 private:
  std::unique_ptr<WindowChangeSource> x11_changes_;  // the X11 desktop seen as a source, when given one
  WindowChangeSource& desktop_;
  PowerChangeWatch* power_;
};

}  // namespace tavrel::platform
