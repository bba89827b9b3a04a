#pragma once
// Thin wrappers over posix_spawn and waitpid shared by the program launcher and the dialog client.
// Failures come back as text naming the call, e.g. "posix_spawnp: ENOENT (No such file or directory)".
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/unique_fd.h"

namespace tavrel::platform {

struct SpawnRequest {
  std::string program;            // a path, or a bare name searched on PATH when search_path is set
  std::vector<std::string> argv;  // argv[0] included
  bool search_path = false;
  int stdout_fd = -1;            // duplicated onto the child's standard output when >= 0
  bool stdin_from_null = false;  // the child reads /dev/null instead of our standard input
  int stdin_fd = -1;             // duplicated onto the child's standard input when >= 0
  bool new_session = false;      // the child leaves our session, so terminal signals meant for us miss it
};

struct SpawnResult {
  pid_t pid = -1;     // -1 when the program could not be started
  std::string error;  // set when pid is -1
};

// Starts the program with the caller's environment and working directory, default signal dispositions,
// an empty signal mask and only the standard descriptors inherited. A program that cannot be executed
// (missing, not executable, not a valid executable) is reported as a failure, not as a child exit.
SpawnResult SpawnChild(const SpawnRequest& request);

// Blocks until the child ends: its exit status, or 128 + the signal number that killed it; -1 when
// waitpid fails (error set).
int WaitChild(pid_t pid, std::string* error);

// WaitChild, unless a stop is requested first (platform/stop_signals.h): then the child is left
// running, still to be reaped, and nothing is returned.
std::optional<int> WaitChildUnlessStopped(pid_t pid, std::string* error);

// The path of the first executable regular file named name in the absolute directories of PATH, or
// "". Empty and relative entries (which stand for the current directory) are skipped.
std::string FindOnPath(const std::string& name);

}  // namespace tavrel::platform
