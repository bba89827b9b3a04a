#pragma once
// The running program's one wait: it ends when the windows change, the power state changes, a stop is
// requested, or the pause is over, whichever comes first.
#include <cstdint>

namespace tavrel::platform {

// What ended a wait; several may be set at once, none when the pause simply ran out.
struct Wakening {
  bool windows_changed = false;  // the foreground window, its visibility or its title may have changed
  bool power_changed = false;    // the power source reported a new state
  bool stop = false;             // a termination signal (or the system's equivalent) arrived, or a
                                 // later launch's stop request, where the wait learns of it

  bool TimedOut() const { return !windows_changed && !power_changed && !stop; }
  Wakening& operator|=(const Wakening& other) {
    windows_changed = windows_changed || other.windows_changed;
    power_changed = power_changed || other.power_changed;
    stop = stop || other.stop;
    return *this;
  }
};

// Wait's pause for a wait that only an event ends.
inline constexpr std::uint32_t kWaitWithoutEnd = 0xFFFFFFFF;

class EventWait {
 public:
  virtual ~EventWait() = default;
  // Blocks for up to milliseconds (0 only looks; kWaitWithoutEnd until an event) and says what ended
  // the wait. A lost display connection throws PlatformError.
  virtual Wakening Wait(std::uint32_t milliseconds) = 0;
  // True when a change of the foreground window or of its title arrives as an event; false when
  // nothing reports it (no window manager that follows EWMH), so the windows have to be polled.
  virtual bool ReportsWindowChanges() = 0;
  // True when both a change of the power state and a later launch's stop request end the wait, so that
  // neither needs a cycle on a timer. Asked before every wait: a power source's connection can come
  // and go.
  virtual bool ReportsPowerAndStopRequests() { return false; }
};

}  // namespace tavrel::platform
