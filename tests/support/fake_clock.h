#pragma once
// A clock for logic tests: the tick moves only when a test sets it or something sleeps, and every pause
// is recorded instead of waited.
#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace tavrel::testing {

class FakeClock : public platform::Clock {
 public:
  std::uint32_t tick = 0;
  std::vector<std::uint32_t> sleeps;

  void Sleep(std::uint32_t milliseconds) override {
    sleeps.push_back(milliseconds);
    tick += milliseconds;
  }
  std::uint32_t TickCount() override { return tick; }
};

}  // namespace tavrel::testing
