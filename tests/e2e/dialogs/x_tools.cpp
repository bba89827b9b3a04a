/*
 * Runs command-line tools with their output captured and sets DISPLAY for a scope. RunTool spawns
 * argv[0] found on PATH with standard input from /dev/null and standard output on a pipe, reads to
 * end of file, and gives the text only when WaitChild returns 0 for the tool. ScopedDisplay saves
 * DISPLAY, sets or unsets it, also sets the two GTK variables, and on destruction restores only
 * DISPLAY.
 */
#include "tests/e2e/dialogs/x_tools.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/linux/child_process.h"

namespace tavrel::e2e {

using platform::SpawnChild;
using platform::SpawnRequest;
using platform::UniqueFd;

std::optional<std::string> RunTool(const std::vector<std::string>& argv) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  UniqueFd read_end(fds[0]);
  UniqueFd write_end(fds[1]);
  SpawnRequest request;
  request.program = argv.at(0);
  request.argv = argv;
  request.search_path = true;
  request.stdout_fd = write_end.Get();
  request.stdin_from_null = true;
  const auto spawned = SpawnChild(request);
  write_end.Reset();
  if (spawned.pid < 0) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(read_end.Get(), buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  if (platform::WaitChild(spawned.pid, nullptr) != 0) return std::nullopt;
  return out;
}

ScopedDisplay::ScopedDisplay(const char* display) {
  if (const char* old = std::getenv("DISPLAY")) old_ = old;
  if (display != nullptr) {
    ::setenv("DISPLAY", display, 1);
  } else {
    ::unsetenv("DISPLAY");
  }
  ::setenv("NO_AT_BRIDGE", "1", 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
}

ScopedDisplay::~ScopedDisplay() {
  if (old_) {
    ::setenv("DISPLAY", old_->c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }
}

}  // namespace tavrel::e2e
