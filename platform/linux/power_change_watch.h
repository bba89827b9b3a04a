#pragma once
// How a waiting loop learns of power changes instead of reading the power state on a timer: a descriptor
// to poll, and a call that takes in what arrived on it.
namespace tavrel::platform {

// What to poll for the power source: fd with events (as for poll()), and timeout_ms, the longest the
// wait may last before ProcessPowerChanges must run again (-1 for no limit, 0 for at once). fd is -1
// when changes are not announced (the sysfs reading, or nothing read yet): the power state must then be
// re-read on a timer, about once a second.
struct PowerWatchRequest {
  int fd = -1;
  short events = 0;
  int timeout_ms = -1;
};

class PowerChangeWatch {
 public:
  virtual ~PowerChangeWatch() = default;
  // Asked afresh before every wait: the descriptor can change or go between two waits.
  virtual PowerWatchRequest WatchRequest() = 0;
  // Takes in every pending message without waiting; true when the power snapshot changed (or must be
  // read again), so the next refresh has something new to show.
  virtual bool ProcessPowerChanges() = 0;
};

}  // namespace tavrel::platform
