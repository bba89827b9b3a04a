#pragma once
// Sleeping with nanosleep and the millisecond tick from CLOCK_BOOTTIME.
#include "platform/clock.h"

namespace tavrel::platform {

class PosixClock : public Clock {
 public:
  // The full pause, resumed after signals; 0 only yields the processor.
  void Sleep(std::uint32_t milliseconds) override;
  // Poll on the stop signals' pipe; 0 only looks.
  bool PauseUnlessStopped(std::uint32_t milliseconds) override;
  // Milliseconds since boot (suspend included), truncated to 32 bits.
  std::uint32_t TickCount() override;
};

}  // namespace tavrel::platform
