#include "platform/linux/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/linux/stop_aware_wait.h"
#include "platform/linux/sys_error.h"

extern char** environ;

namespace tavrel::platform {

namespace {

// posix_spawn's attribute and file-action objects, released whatever happens.
class SpawnAttributes {
 public:
  SpawnAttributes() { ok_ = ::posix_spawnattr_init(&attr_) == 0; }
  ~SpawnAttributes() {
    if (ok_) ::posix_spawnattr_destroy(&attr_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  bool ok() const { return ok_; }
  posix_spawnattr_t* get() { return &attr_; }

 private:
  posix_spawnattr_t attr_{};
  bool ok_ = false;
};

class SpawnFileActions {
 public:
  SpawnFileActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnFileActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

}  // namespace

SpawnResult SpawnChild(const SpawnRequest& request) {
  SpawnResult result;
  if (request.program.empty() || request.argv.empty()) {
    result.error = SysCallError(request.search_path ? "posix_spawnp" : "posix_spawn", ENOENT);
    return result;
  }

  SpawnAttributes attr;
  if (!attr.ok()) {
    result.error = "posix_spawnattr_init failed";
    return result;
  }
  // Signals we ignore or block (SIGPIPE, termination signals) must not stay ignored or blocked in the child.
  sigset_t defaults;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigset_t empty_mask;
  sigemptyset(&empty_mask);
  int rc = ::posix_spawnattr_setsigdefault(attr.get(), &defaults);
  if (rc == 0) rc = ::posix_spawnattr_setsigmask(attr.get(), &empty_mask);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (request.new_session) flags |= POSIX_SPAWN_SETSID;
  if (rc == 0) rc = ::posix_spawnattr_setflags(attr.get(), flags);
  if (rc != 0) {
    result.error = SysCallError("posix_spawnattr_setflags", rc);
    return result;
  }

  SpawnFileActions actions;
  if (!actions.ok()) {
    result.error = "posix_spawn_file_actions_init failed";
    return result;
  }
  if (request.stdin_from_null) {
    rc = ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (rc != 0) {
      result.error = SysCallError("posix_spawn_file_actions_addopen", rc);
      return result;
    }
  }
  if (request.stdin_fd >= 0) {
    rc = ::posix_spawn_file_actions_adddup2(actions.get(), request.stdin_fd, STDIN_FILENO);
    if (rc != 0) {
      result.error = SysCallError("posix_spawn_file_actions_adddup2", rc);
      return result;
    }
  }
  if (request.stdout_fd >= 0) {
    rc = ::posix_spawn_file_actions_adddup2(actions.get(), request.stdout_fd, STDOUT_FILENO);
    if (rc != 0) {
      result.error = SysCallError("posix_spawn_file_actions_adddup2", rc);
      return result;
    }
  }
  // Only the standard descriptors are handed on; nothing of ours (X connection, shared block) leaks.
  rc = ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
  if (rc != 0) {
    result.error = SysCallError("posix_spawn_file_actions_addclosefrom_np", rc);
    return result;
  }

  std::vector<char*> argv;
  argv.reserve(request.argv.size() + 1);
  for (const std::string& arg : request.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // The search is ours, not posix_spawnp's, which would take an empty PATH entry as the current
  // directory.
  const std::string program = request.search_path ? FindOnPath(request.program) : request.program;
  if (program.empty()) {
    result.error = SysCallError("posix_spawnp", ENOENT);
    return result;
  }
  pid_t pid = -1;
  // glibc reports a failed exec in the child as the spawn's own error, so "cannot start" is never
  // mistaken for an exit status.
  rc = ::posix_spawn(&pid, program.c_str(), actions.get(), attr.get(), argv.data(), environ);
  if (rc != 0) {
    result.error = SysCallError(request.search_path ? "posix_spawnp" : "posix_spawn", rc);
    return result;
  }
  result.pid = pid;
  return result;
}

namespace {

// The exit status, or 128 + the signal that ended the child; -1 for anything else.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// How often a child is looked at where the kernel has no process descriptors.
constexpr std::int64_t kChildPollMs = 100;

}  // namespace

int WaitChild(pid_t pid, std::string* error) {
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, 0) == pid) break;
    if (errno == EINTR) continue;
    if (error != nullptr) *error = SysCallError("waitpid", errno);
    return -1;
  }
  return DecodeStatus(status);
}

std::optional<int> WaitChildUnlessStopped(pid_t pid, std::string* error) {
  // A process descriptor becomes readable when the child ends, so one poll waits for both.
  const UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (pidfd.Get() >= 0) {
    if (WaitUnlessStopped(pidfd.Get(), kNoTimeLimit) == WaitEnd::kStopped) return std::nullopt;
    return WaitChild(pid, error);
  }
  for (;;) {
    int status = 0;
    const pid_t rc = ::waitpid(pid, &status, WNOHANG);
    if (rc == pid) return DecodeStatus(status);
    if (rc < 0 && errno != EINTR) {
      if (error != nullptr) *error = SysCallError("waitpid", errno);
      return -1;
    }
    if (WaitUnlessStopped(-1, kChildPollMs) == WaitEnd::kStopped) return std::nullopt;
  }
}

std::string FindOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const char* path_env = std::getenv("PATH");
  const std::string_view path = path_env != nullptr ? path_env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = path.find(':', start);
    const std::string dir(path.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    // An empty entry, and any relative one, would look in (or below) the current directory, where
    // whoever can write there could plant a program of the same name: only absolute folders count.
    if (!dir.empty() && dir.front() == '/') {
      const std::string candidate = dir + "/" + name;
      struct stat st {};
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return {};
}

}  // namespace tavrel::platform
