#pragma once
// Waiting in tests for what another thread, process or server does: polls instead of guessing a delay.
#include <chrono>
#include <functional>
#include <thread>

namespace tavrel::testing {

// Polls condition every step until it holds or limit passes; the outcome is the condition's last value.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(20),
                      std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return condition();
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace tavrel::testing
