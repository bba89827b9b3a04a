#include "platform/standard_output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace tavrel::platform {
namespace {

// Runs WriteStandardOutput in a child whose standard output is a pipe; with reader_gone its read end is
// closed first. The child's exit code: 0 written, 1 refused, 3 refused with SIGPIPE still pending or blocked
// afterwards; a child ended by a signal gives 128 + the signal.
int WriteInChild(const std::string& bytes, bool reader_gone) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  // Nobody, this process included, holds the read end any more.
  if (reader_gone) ::close(fds[0]);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // SIGPIPE as a program starts with it.
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[1]);
    const bool written = WriteStandardOutput(bytes);
    sigset_t pending, blocked;
    ::sigpending(&pending);
    ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
    if (sigismember(&pending, SIGPIPE) == 1 || sigismember(&blocked, SIGPIPE) == 1) ::_exit(3);
    ::_exit(written ? 0 : 1);
  }
  ::close(fds[1]);
  std::string read;
  if (!reader_gone) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) read.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  if (!reader_gone && read != bytes) return -2;
  return WEXITSTATUS(status);
}

TEST(StandardOutput, WritesEveryByteToAReader) {
  // More than a pipe holds at once: the write waits for the reader and goes on.
  EXPECT_EQ(WriteInChild(std::string(1 << 20, 'x') + "\n", false), 0);
}

TEST(StandardOutput, AReaderThatHasGoneIsAnAnswerNotTheEndOfTheProcess) {
  EXPECT_EQ(WriteInChild("  - AC 87% Charging\n", true), 1);
}

}  // namespace
}  // namespace tavrel::platform
