#include "platform/linux/poll_event_wait.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux/stop_signal_fd.h"
#include "platform/stop_signals.h"

namespace tavrel::platform {
namespace {

std::int64_t MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// poll takes an int: a longer pause is made of several.
constexpr std::int64_t kLongestPoll = 0x7FFFFFFF;

// The descriptors of every poll, in this order.
enum : std::size_t { kStopSlot, kLookSlot, kClaimSlot, kDisplaySlot, kPowerSlot, kSlots };

// The X11 desktop reports window changes only while an EWMH window manager runs.
class X11WindowChanges final : public WindowChangeSource {
 public:
  explicit X11WindowChanges(X11Desktop& desktop) : desktop_(desktop) {}
  int ConnectionFd() const override { return desktop_.ConnectionFd(); }
  bool TakeWindowChanges() override { return desktop_.TakeWindowChanges(); }
  bool ReportsWindowChanges() override { return desktop_.FollowsEwmhManager(); }

 private:
  X11Desktop& desktop_;
};

}  // namespace

PollEventWait::PollEventWait(X11Desktop& desktop, PowerChangeWatch* power)
    : x11_changes_(std::make_unique<X11WindowChanges>(desktop)), desktop_(x11_changes_.get()), power_(power) {}

PollEventWait::PollEventWait(WindowChangeSource& desktop, PowerChangeWatch* power)
    : desktop_(&desktop), power_(power) {}

PollEventWait::PollEventWait(PowerChangeWatch* power, int output_fd)
    : desktop_(nullptr), power_(power), output_fd_(output_fd) {}

Wakening PollEventWait::Wait(std::uint32_t milliseconds) {
  const bool endless = milliseconds == kWaitWithoutEnd;
  const std::int64_t end = MonotonicMs() + milliseconds;
  pollfd fds[kSlots] = {};
  for (bool first = true;; first = false) {
    Wakening woke;
    woke.stop = StopSignalReceived();
    // Events may wait in the connection's queue already, read there by an earlier request.
    woke.windows_changed = desktop_ != nullptr && desktop_->TakeWindowChanges();
    if (!woke.TimedOut()) return woke;

    const std::int64_t left = endless ? -1 : std::max<std::int64_t>(end - MonotonicMs(), 0);
    if (left == 0 && !first) return woke;
    // The bus connection can come and go between two waits, so it is asked afresh each round; its own
    // deadline (a pending reply, a reconnection) may end the poll early.
    const PowerWatchRequest power = power_ != nullptr ? power_->WatchRequest() : PowerWatchRequest{};
    const bool power_deadline = power.fd >= 0 && power.timeout_ms >= 0 && (endless || power.timeout_ms < left);
    fds[kStopSlot] = {StopSignalFd(), POLLIN, 0};
    fds[kLookSlot] = {LookSignalFd(), POLLIN, 0};
    fds[kClaimSlot] = {ClaimFd(), POLLIN, 0};
    // The output is asked for nothing: poll reports its error and hang-up (a pipe whose reader closed) all
    // the same, and a terminal's input never wakes the wait.
    fds[kDisplaySlot] = desktop_ != nullptr ? pollfd{desktop_->ConnectionFd(), POLLIN, 0} : pollfd{output_fd_, 0, 0};
    fds[kPowerSlot] = {power.fd, power.events, 0};  // poll skips a negative descriptor
    const int ready = ::poll(
        fds, kSlots, power_deadline ? power.timeout_ms : static_cast<int>(std::min<std::int64_t>(left, kLongestPoll)));
    if (ready < 0 && errno != EINTR) return woke;
    if (fds[kLookSlot].revents != 0 || fds[kClaimSlot].revents != 0) {
      // A later launch asks for a look at the shared block, or wrote to it; its stop request decides.
      if (fds[kClaimSlot].revents != 0) NoteClaimReadable();
      TakeLookSignals();
      woke.stop = StopRequested();
    }
    if (desktop_ == nullptr && fds[kDisplaySlot].revents != 0) woke.stop = true;
    if (power.fd >= 0 && (fds[kPowerSlot].revents != 0 || (ready == 0 && power_deadline))) {
      woke.power_changed = power_->ProcessPowerChanges();
    }
    if (!woke.TimedOut()) return woke;
    if (ready == 0 && !power_deadline) return woke;
    // A signal, the display or bus traffic that changed nothing: the next round looks again.
  }
}

bool PollEventWait::ReportsWindowChanges() { return desktop_ == nullptr || desktop_->ReportsWindowChanges(); }

bool PollEventWait::ReportsPowerAndStopRequests() {
  return power_ != nullptr && power_->WatchRequest().fd >= 0 && LookSignalFd() >= 0;
}

}  // namespace tavrel::platform
