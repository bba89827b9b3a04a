/*
 * Implements PosixClock: Sleep resumes nanosleep after signals, PauseUnlessStopped delegates to
 * the stop-aware wait, TickCount reads CLOCK_BOOTTIME.
 */
#include "platform/linux/posix_clock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

#include "platform/linux/stop_aware_wait.h"

namespace tavrel::platform {

void PosixClock::Sleep(std::uint32_t milliseconds) {
  if (milliseconds == 0) {
    ::sched_yield();
    return;
  }
  timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep writes the unslept time back into left, so a signal only shortens the next round;
  // any other failure ends the loop.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

bool PosixClock::PauseUnlessStopped(std::uint32_t milliseconds) {
  return WaitUnlessStopped(-1, milliseconds) != WaitEnd::kStopped;
}

std::uint32_t PosixClock::TickCount() {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  auto ms =
      static_cast<unsigned long long>(now.tv_sec) * 1000ULL + static_cast<unsigned long long>(now.tv_nsec) / 1000000ULL;
  // Keeping the low 32 bits wraps the count to 0 after 2^32 ms, about 49.7 days.
  return static_cast<std::uint32_t>(ms);
}

}  // namespace tavrel::platform
