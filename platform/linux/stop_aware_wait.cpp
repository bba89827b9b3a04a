#include "platform/linux/stop_aware_wait.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux/stop_signal_fd.h"
#include "platform/stop_signals.h"

namespace tavrel::platform {
namespace {

// How often the polled stop request is asked while waiting.
constexpr std::int64_t kPollStopEveryMs = 1000;

std::int64_t MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

WaitEnd WaitUnlessStopped(int fd, std::int64_t milliseconds) {
  const std::int64_t start = MonotonicMs();
  for (;;) {
    if (StopRequested()) return WaitEnd::kStopped;
    std::int64_t slice = kPollStopEveryMs;
    if (milliseconds != kNoTimeLimit) {
      const std::int64_t left = milliseconds - (MonotonicMs() - start);
      if (left <= 0) return WaitEnd::kTimedOut;
      slice = std::min(slice, left);
    }
    // The claim's connection, readable when a later launch wrote to the block: the next round asks.
    pollfd fds[4] = {{fd, POLLIN, 0}, {StopSignalFd(), POLLIN, 0}, {LookSignalFd(), POLLIN, 0}, {ClaimFd(), POLLIN, 0}};
    const int ready = ::poll(fds, 4, static_cast<int>(slice));
    // A poll that cannot be made leaves the caller to its plain blocking call.
    if (ready < 0 && errno != EINTR) return WaitEnd::kReady;
    if (ready > 0 && fds[0].revents != 0) {
      // A stop that came at the same moment still wins: the caller's answer is no longer wanted.
      return StopSignalReceived() ? WaitEnd::kStopped : WaitEnd::kReady;
    }
    // A later launch asks for a look at the shared block: the next round asks the request at once.
    if (ready > 0 && fds[2].revents != 0) TakeLookSignals();
    if (ready > 0 && fds[3].revents != 0) NoteClaimReadable();
  }
}

}  // namespace tavrel::platform
