#pragma once
// Waiting and the millisecond tick.
#include <cstdint>

namespace tavrel::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Sleep(0) only yields.
  virtual void Sleep(std::uint32_t milliseconds) = 0;
  // A pause that a stop request (platform/stop_signals.h) cuts short; false when it did. A clock that
  // cannot be interrupted pauses in full.
  virtual bool PauseUnlessStopped(std::uint32_t milliseconds) {
    Sleep(milliseconds);
    return true;
  }
  // Milliseconds since the system started, wrapping at 2^32.
  virtual std::uint32_t TickCount() = 0;
};

}  // namespace tavrel::platform
