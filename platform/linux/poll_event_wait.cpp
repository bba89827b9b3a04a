#include "platform/linux/poll_event_wait.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/linux/stop_signal_fd.h"
#include "platform/stop_signals.h"

namespace tavrel::platform {
namespace {

std::int64_t MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The first descriptors of every poll; further sources follow.
enum : std::size_t { kStopSlot, kDisplaySlot, kFirstSource };

}  // namespace

PollEventWait::PollEventWait(X11WindowSystem& desktop) : desktop_(desktop) {}

void PollEventWait::AddSource(int fd, Dispatch dispatch) { sources_.push_back({fd, std::move(dispatch)}); }

Wakening PollEventWait::Wait(std::uint32_t milliseconds) {
  const std::int64_t end = MonotonicMs() + milliseconds;
  std::vector<pollfd> fds(kFirstSource + sources_.size());
  for (bool first = true;; first = false) {
    Wakening woke;
    woke.stop = StopSignalReceived();
    // Events may wait in the connection's queue already, read there by an earlier request.
    woke.windows_changed = desktop_.TakeWindowChanges();
    if (!woke.TimedOut()) return woke;

    const std::int64_t left = std::max<std::int64_t>(end - MonotonicMs(), 0);
    if (left == 0 && !first) return woke;
    fds[kStopSlot] = {StopSignalFd(), POLLIN, 0};
    fds[kDisplaySlot] = {desktop_.ConnectionFd(), POLLIN, 0};
    for (std::size_t i = 0; i < sources_.size(); ++i) fds[kFirstSource + i] = {sources_[i].fd, POLLIN, 0};
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left));
    if (ready == 0 || (ready < 0 && errno != EINTR)) return woke;
    for (std::size_t i = 0; ready > 0 && i < sources_.size(); ++i) {
      if (fds[kFirstSource + i].revents != 0) woke |= sources_[i].dispatch();
    }
    if (!woke.TimedOut()) return woke;
    // A signal or the display: the next round looks at both. Events nobody needs wait on.
  }
}

bool PollEventWait::ReportsWindowChanges() { return desktop_.FollowsEwmhManager(); }

}  // namespace tavrel::platform
