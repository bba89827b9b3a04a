#pragma once
// Exec and Shell over posix_spawn: no shell ever sees the path or the command line.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/process_launcher.h"

namespace tavrel::platform {

class PosixProcessLauncher final : public ProcessLauncher {
 public:
  // Values ShellOpen returns, as the "open" verb of the original platform reports them.
  static constexpr std::uint32_t kShellOpened = 42;
  static constexpr std::uint32_t kShellFileNotFound = 2;
  static constexpr std::uint32_t kShellNoAssociation = 31;
  static constexpr std::uint32_t kShellFailed = 0;

  PosixProcessLauncher() = default;
  ~PosixProcessLauncher() override;
  PosixProcessLauncher(const PosixProcessLauncher&) = delete;
  PosixProcessLauncher& operator=(const PosixProcessLauncher&) = delete;

  // path is searched on PATH when it holds no "/"; command_line is split into arguments by shell
  // quoting rules without any expansion. Returns the exit status (128 + signal) when wait is set,
  // -1 when started without waiting, 0 when the program cannot be started. A stop request ends the
  // wait early (the program keeps running); that too gives 0.
  std::int64_t Exec(const std::string& path, const std::string& command_line, bool wait) override;

  // An executable file runs like Exec without waiting; anything else (a document, a folder, a URI) is
  // handed to xdg-open as one argument. command_line only reaches programs: xdg-open takes none.
  std::uint32_t ShellOpen(const std::string& path, const std::string& command_line) override;

  // Why the last failing call failed, naming the system call ("posix_spawnp: ENOENT (...)"); "" after success.
  const std::string& LastError() const { return last_error_; }

 private:
  std::int64_t Start(const std::string& program, std::vector<std::string> argv, bool search_path, bool wait);
  std::uint32_t OpenDocument(const std::string& path);
  // Collects the programs started without waiting that have ended since, so none stays a zombie.
  void ReapFinished();

  std::vector<pid_t> unwaited_;
  std::string last_error_;
};

}  // namespace tavrel::platform
