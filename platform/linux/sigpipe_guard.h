#pragma once
// Keeps SIGPIPE from ending the process while we write to a peer that may have gone (an X server
// that died). The write then fails with EPIPE instead; a SIGPIPE raised meanwhile is taken back, and
// nothing is changed for child processes, which inherit neither the mask nor a handler.
#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace tavrel::platform {

class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipe_only_);
    sigaddset(&pipe_only_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only_, &saved_);
    already_pending_ = IsPending();
  }
  ~SigpipeGuard() {
    if (!already_pending_ && IsPending()) {
      const timespec zero{};
      sigtimedwait(&pipe_only_, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  static bool IsPending() {
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  }

  sigset_t pipe_only_{};
  sigset_t saved_{};
  bool already_pending_ = false;
};

}  // namespace tavrel::platform
