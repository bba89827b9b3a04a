#pragma once
// Exec through CreateProcessA and Shell through ShellExecuteA.
#include "platform/process_launcher.h"

namespace tavrel::platform {

class Win32ProcessLauncher : public ProcessLauncher {
 public:
  Win32ProcessLauncher() = default;
  ~Win32ProcessLauncher() override;
  Win32ProcessLauncher(const Win32ProcessLauncher&) = delete;
  Win32ProcessLauncher& operator=(const Win32ProcessLauncher&) = delete;

  // Runs the command line «"path" command_line» with the caller's start-up information; waits and
  // returns the exit code (0..4294967295) when wait is true, -1 when not waiting, 0 when it cannot start.
  std::int64_t Exec(const std::string& path, const std::string& command_line, bool wait) override;
  // ShellExecuteA with the verb "open" and SW_SHOW; its result as an unsigned number (above 32 on success).
  std::uint32_t ShellOpen(const std::string& path, const std::string& command_line) override;

  // The command line Exec hands to CreateProcessA: the path always quoted, then one blank.
  static std::string CommandLine(const std::string& path, const std::string& command_line);

 private:
  // COM is initialised on the first ShellOpen; uninitialised again when this call initialised it.
  bool com_tried_ = false;
  bool com_initialised_ = false;
};

}  // namespace tavrel::platform
