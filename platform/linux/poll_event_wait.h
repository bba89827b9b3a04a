#pragma once
// The running program's wait on Linux: one poll on the desktop's connection (X11, or sway's event socket),
// the stop signals' pipe, the look signal's pipe (a later launch's stop request) and, when the power source
// announces its changes, that source's bus connection, with a timeout or none. A program that serves no
// window polls its standard output in the desktop's place, so that the reader going away ends the wait.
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
  // No desktop: output_fd's reader going away (a closed pipe, a hang-up) ends the wait as a stop.
  PollEventWait(PowerChangeWatch* power, int output_fd);

  Wakening Wait(std::uint32_t milliseconds) override;
  bool ReportsWindowChanges() override;
  // While UPower's signals arrive on the bus; the look signal brings the stop request.
  bool ReportsPowerAndStopRequests() override;

 private:
  std::unique_ptr<WindowChangeSource> x11_changes_;  // the X11 desktop seen as a source, when given one
  WindowChangeSource* desktop_;                      // null without a desktop
  PowerChangeWatch* power_;
  int output_fd_ = -1;  // watched only without a desktop
};

}  // namespace tavrel::platform
