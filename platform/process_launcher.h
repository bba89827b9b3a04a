#pragma once
// Starting programs and opening documents for the script built-ins Exec and Shell.
#include <cstdint>
#include <string>

namespace tavrel::platform {

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts path with the arguments split from command_line by shell quoting rules, no shell.
  // Waits when wait is true and returns the exit status (128 + signal for a killed program);
  // returns -1 when not waiting, 0 when the program cannot be started. A stop request
  // (platform/stop_signals.h) ends the wait early and leaves the program running; that gives 0 too.
  virtual std::int64_t Exec(const std::string& path, const std::string& command_line, bool wait) = 0;
  // Opens path as a document (or runs it when executable), not waiting.
  // Returns a value above 32 on success, 2 file not found, 31 no association, 0 other failures.
  virtual std::uint32_t ShellOpen(const std::string& path, const std::string& command_line) = 0;
};

}  // namespace tavrel::platform
