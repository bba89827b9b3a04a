#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>

#include "platform/linux/sigpipe_guard.h"

namespace tavrel::platform {

bool WriteStandardOutput(std::string_view bytes) {
  // A reader that has gone makes the write fail with EPIPE instead of ending the process.
  const SigpipeGuard no_sigpipe;
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace tavrel::platform
