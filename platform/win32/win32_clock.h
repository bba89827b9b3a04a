#pragma once
// Sleep and GetTickCount.
#include "platform/clock.h"

namespace tavrel::platform {

class Win32Clock : public Clock {
 public:
  void Sleep(std::uint32_t milliseconds) override;
  std::uint32_t TickCount() override;
};

}  // namespace tavrel::platform
