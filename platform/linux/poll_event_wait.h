#pragma once
// The running program's wait on Linux: one poll on the X connection, the stop signals' pipe, the look
// signal's pipe (a later launch's stop request) and, when the power source announces its changes, that
// source's bus connection, with a timeout or none.
#include <cstdint>

#include "platform/event_wait.h"
#include "platform/linux/power_change_watch.h"
#include "platform/linux/x11_desktop.h"

namespace tavrel::platform {

class PollEventWait final : public EventWait {
 public:
  // desktop and power must outlive the wait; power may be null (nothing announces power changes).
  PollEventWait(X11Desktop& desktop, PowerChangeWatch* power);

  Wakening Wait(std::uint32_t milliseconds) override;
  bool ReportsWindowChanges() override;
  // While UPower's signals arrive on the bus; the look signal brings the stop request.
  bool ReportsPowerAndStopRequests() override;

 private:
  X11Desktop& desktop_;
  PowerChangeWatch* power_;
};

}  // namespace tavrel::platform
