#include "platform/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <mutex>
#include <utility>

#include "platform/linux/stop_signal_fd.h"

namespace tavrel::platform {

namespace {

volatile sig_atomic_t g_stop_requested = 0;
// The pipe the handler writes one byte into, so that a poll including its read end wakes at once.
// Never drained: once a stop has arrived, every later wait ends at once as well.
int g_pipe_read = -1;
volatile int g_pipe_write = -1;

std::function<bool()>& PolledRequest() {
  static std::function<bool()> requested;
  return requested;
}

extern "C" void OnStopSignal(int) {
  g_stop_requested = 1;
  const int saved_errno = errno;
  if (g_pipe_write >= 0) {
    const char byte = 1;
    // Non-blocking: a full pipe already wakes every reader.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe_write, &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

void InstallStopSignalHandlers() {
  static std::once_flag pipe_made;
  std::call_once(pipe_made, [] {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      g_pipe_read = fds[0];
      g_pipe_write = fds[1];
    }
  });
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

bool StopSignalReceived() { return g_stop_requested != 0; }

int StopSignalFd() { return g_pipe_read; }

void SetPolledStopRequest(std::function<bool()> requested) { PolledRequest() = std::move(requested); }

bool StopRequested() {
  if (StopSignalReceived()) return true;
  const std::function<bool()>& polled = PolledRequest();
  return polled && polled();
}

}  // namespace tavrel::platform
