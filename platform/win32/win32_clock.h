#pragma once
// Sleep and GetTickCount; the pause a stop cuts short waits on the stop event.
#include "platform/clock.h"

namespace tavrel::platform {

class Win32Clock : public Clock {
 public:
  void Sleep(std::uint32_t milliseconds) override;
  bool PauseUnlessStopped(std::uint32_t milliseconds) override;
  std::uint32_t TickCount() override;
};

}  // namespace tavrel::platform
