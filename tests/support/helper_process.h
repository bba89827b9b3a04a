#pragma once
// The programs test fixtures start beside the code under test (an X server, a window manager, a message
// bus, a mock service): each in its own process group, so that a test's signals never reach it.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrel::testing {

// Starts args[0] (searched on PATH) with the environment env, standard input and output on /dev/null and
// standard error appended to log (/dev/null when empty); report_fd, when not -1, becomes descriptor
// report_as in the child. Throws std::runtime_error when it cannot be started.
pid_t SpawnHelper(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::filesystem::path& log, int report_fd = -1, int report_as = 3);
// SIGCONT (a stopped helper could not act on SIGTERM), SIGTERM, then SIGKILL when it does not end
// within five seconds; reaps it. Does nothing for pid <= 0.
void StopHelper(pid_t pid);
// Reads fd until a newline arrives, the writer closes it, or limit passes; returns what was read,
// newline included when one came.
std::string ReadReportLine(int fd, std::chrono::milliseconds limit);

}  // namespace tavrel::testing
