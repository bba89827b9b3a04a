#pragma once
// Waiting and the millisecond tick.
#include <cstdint>

namespace tavrel::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Sleep(0) only yields.
  virtual void Sleep(std::uint32_t milliseconds) = 0;
  // Milliseconds since the system started, wrapping at 2^32.
  virtual std::uint32_t TickCount() = 0;
};

}  // namespace tavrel::platform
