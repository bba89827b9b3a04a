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
// The look signal's pipe, emptied by whoever takes the look.
int g_look_read = -1;
volatile int g_look_write = -1;
int g_claim_fd = -1;
bool g_claim_readable = false;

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

extern "C" void OnLookSignal(int) {
  const int saved_errno = errno;
  if (g_look_write >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_look_write, &byte, 1);
  }
  errno = saved_errno;
}

void MakePipe(int& read_end, volatile int& write_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    read_end = fds[0];
    write_end = fds[1];
  }
}

}  // namespace

void InstallStopSignalHandlers() {
  static std::once_flag pipe_made;
  std::call_once(pipe_made, [] {
    MakePipe(g_pipe_read, g_pipe_write);
    MakePipe(g_look_read, g_look_write);
  });
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
  action.sa_handler = OnLookSignal;
  ::sigaction(kLookSignal, &action, nullptr);
}

bool StopSignalReceived() { return g_stop_requested != 0; }

int StopSignalFd() { return g_pipe_read; }

int LookSignalFd() { return g_look_read; }

int ClaimFd() { return g_claim_fd; }

void SetClaimFd(int fd) { g_claim_fd = fd; }

void NoteClaimReadable() { g_claim_readable = true; }

bool TakeClaimReadable() { return std::exchange(g_claim_readable, false); }

void StopAsSignalled() { OnStopSignal(0); }

void TakeLookSignals() {
  char bytes[64];
  while (g_look_read >= 0 && ::read(g_look_read, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace tavrel::platform
