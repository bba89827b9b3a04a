#include "platform/linux/posix_process_launcher.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/linux/child_process.h"
#include "platform/linux/command_line_words.h"
#include "platform/linux/sys_error.h"

namespace tavrel::platform {

namespace {

// "scheme:rest" with a scheme of at least two characters (so "C:x" style names are not taken).
bool LooksLikeUri(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon < 2 || colon + 1 >= text.size()) return false;
  if (std::isalpha(static_cast<unsigned char>(text[0])) == 0) return false;
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
  });
}

bool IsExecutableFile(const struct stat& st, const std::string& path) {
  return S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

PosixProcessLauncher::~PosixProcessLauncher() { ReapFinished(); }

void PosixProcessLauncher::ReapFinished() {
  std::erase_if(unwaited_, [](pid_t pid) {
    int status = 0;
    const pid_t rc = ::waitpid(pid, &status, WNOHANG);
    // Gone (reaped now) or no longer ours to wait for (ECHILD): either way drop it.
    return rc == pid || (rc < 0 && errno != EINTR);
  });
}

std::int64_t PosixProcessLauncher::Start(const std::string& program, std::vector<std::string> argv, bool search_path,
                                         bool wait) {
  SpawnRequest request;
  request.program = program;
  request.argv = std::move(argv);
  request.search_path = search_path;
  // A program we do not wait for lives on its own, as a started program does on the desktop: Ctrl-C or a
  // hang-up of the terminal that stops us must not end it as well.
  request.new_session = !wait;
  const SpawnResult spawned = SpawnChild(request);
  if (spawned.pid < 0) {
    last_error_ = spawned.error;
    return 0;
  }
  last_error_.clear();
  if (!wait) {
    unwaited_.push_back(spawned.pid);
    return -1;
  }
  const std::optional<int> status = WaitChildUnlessStopped(spawned.pid, &last_error_);
  if (!status) {
    // The run is being abandoned: the program goes on by itself and is reaped when it ends.
    unwaited_.push_back(spawned.pid);
    return 0;
  }
  return *status < 0 ? 0 : *status;
}

std::int64_t PosixProcessLauncher::Exec(const std::string& path, const std::string& command_line, bool wait) {
  ReapFinished();
  std::vector<std::string> argv{path};
  for (std::string& word : SplitCommandLine(command_line)) argv.push_back(std::move(word));
  return Start(path, std::move(argv), path.find('/') == std::string::npos, wait);
}

std::uint32_t PosixProcessLauncher::ShellOpen(const std::string& path, const std::string& command_line) {
  ReapFinished();
  if (path.empty()) {
    last_error_ = SysCallError("stat", ENOENT);
    return kShellFileNotFound;
  }
  std::vector<std::string> argv{path};
  for (std::string& word : SplitCommandLine(command_line)) argv.push_back(std::move(word));

  // A bare name runs only what PATH finds; a program of that name in the current directory is not
  // run (it is opened as a document, like any other file there).
  const bool bare_name = path.find('/') == std::string::npos;
  if (bare_name && !FindOnPath(path).empty()) {
    return Start(path, std::move(argv), true, false) == 0 ? kShellFailed : kShellOpened;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (bare_name || !IsExecutableFile(st, path)) return OpenDocument(path);
    return Start(path, std::move(argv), false, false) == 0 ? kShellFailed : kShellOpened;
  }
  const int stat_error = errno;
  if (stat_error != ENOENT && stat_error != ENOTDIR) {
    last_error_ = SysCallError("stat", stat_error);
    return kShellFailed;
  }
  if (LooksLikeUri(path)) return OpenDocument(path);
  last_error_ = SysCallError("stat", stat_error);
  return kShellFileNotFound;
}

std::uint32_t PosixProcessLauncher::OpenDocument(const std::string& path) {
  const std::string opener = FindOnPath("xdg-open");
  if (opener.empty()) {
    last_error_ = "xdg-open: not found on PATH";
    return kShellNoAssociation;
  }
  // A name that begins with "-" must not be read as an option by the opener.
  const std::string argument = path.front() == '-' ? "./" + path : path;
  return Start(opener, {"xdg-open", argument}, false, false) == 0 ? kShellFailed : kShellOpened;
}

}  // namespace tavrel::platform
