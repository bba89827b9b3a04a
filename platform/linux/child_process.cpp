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
#include <utility>

#include "platform/linux/stop_aware_wait.h"
#include "platform/linux/sys_error.h"

extern char** environ;

namespace tavrel::platform {

namespace {

// A posix_spawn attribute or file-action object, released whatever happens.
template <typename T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
 public:
  SpawnObject() : init_result_(Init(&object_)) {}
  ~SpawnObject() {
    if (init_result_ == 0) Destroy(&object_);
  }
  SpawnObject(const SpawnObject&) = delete;
  SpawnObject& operator=(const SpawnObject&) = delete;
  // posix_spawn's own error number for a failed set-up, 0 when the object is ready.
  int InitResult() const { return init_result_; }
  T* Get() { return &object_; }

 private:
  T object_{};
  int init_result_;
};
using SpawnAttributes = SpawnObject<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;
using SpawnFileActions =
    SpawnObject<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init, ::posix_spawn_file_actions_destroy>;

// The set-up calls of a spawn, run in order until one fails; its error names the call.
class SpawnSetup {
 public:
  // call returns an error number (0 for success), as the posix_spawn family does.
  template <typename Call>
  SpawnSetup& Then(const char* name, Call call) {
    if (error_.empty()) {
      if (const int rc = call(); rc != 0) error_ = SysCallError(name, rc);
    }
    return *this;
  }
  const std::string& Error() const { return error_; }

 private:
  std::string error_;
};

// The spawn a failure is named for: with a search of PATH the program is found as posix_spawnp would
// find it, though the search is ours (FindOnPath).
const char* SpawnCallName(const SpawnRequest& request) { return request.search_path ? "posix_spawnp" : "posix_spawn"; }

SpawnResult SpawnFailure(std::string error) { return SpawnResult{-1, std::move(error)}; }

}  // namespace

SpawnResult SpawnChild(const SpawnRequest& request) {
  // The search is ours, not posix_spawnp's, which would take an empty PATH entry as the current
  // directory.
  const std::string program = request.search_path ? FindOnPath(request.program) : request.program;
  if (program.empty() || request.argv.empty()) return SpawnFailure(SysCallError(SpawnCallName(request), ENOENT));

  // Signals we ignore or block (SIGPIPE, termination signals) must not stay ignored or blocked in the child.
  sigset_t defaults;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigset_t empty_mask;
  sigemptyset(&empty_mask);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (request.new_session) flags |= POSIX_SPAWN_SETSID;

  SpawnAttributes attr;
  SpawnFileActions actions;
  SpawnSetup setup;
  setup.Then("posix_spawnattr_init", [&] { return attr.InitResult(); })
      .Then("posix_spawnattr_setsigdefault", [&] { return ::posix_spawnattr_setsigdefault(attr.Get(), &defaults); })
      .Then("posix_spawnattr_setsigmask", [&] { return ::posix_spawnattr_setsigmask(attr.Get(), &empty_mask); })
      .Then("posix_spawnattr_setflags", [&] { return ::posix_spawnattr_setflags(attr.Get(), flags); })
      .Then("posix_spawn_file_actions_init", [&] { return actions.InitResult(); });
  if (request.stdin_from_null) {
    setup.Then("posix_spawn_file_actions_addopen", [&] {
      return ::posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    });
  }
  if (request.stdin_fd >= 0) {
    setup.Then("posix_spawn_file_actions_adddup2",
               [&] { return ::posix_spawn_file_actions_adddup2(actions.Get(), request.stdin_fd, STDIN_FILENO); });
  }
  if (request.stdout_fd >= 0) {
    setup.Then("posix_spawn_file_actions_adddup2",
               [&] { return ::posix_spawn_file_actions_adddup2(actions.Get(), request.stdout_fd, STDOUT_FILENO); });
  }
  // Only the standard descriptors are handed on; nothing of ours (X connection, shared block) leaks.
  setup.Then("posix_spawn_file_actions_addclosefrom_np",
             [&] { return ::posix_spawn_file_actions_addclosefrom_np(actions.Get(), STDERR_FILENO + 1); });
  if (!setup.Error().empty()) return SpawnFailure(setup.Error());

  std::vector<char*> argv;
  argv.reserve(request.argv.size() + 1);
  for (const std::string& arg : request.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  // glibc reports a failed exec in the child as the spawn's own error, so "cannot start" is never
  // mistaken for an exit status.
  const int rc = ::posix_spawn(&pid, program.c_str(), actions.Get(), attr.Get(), argv.data(), environ);
  if (rc != 0) return SpawnFailure(SysCallError(SpawnCallName(request), rc));
  return SpawnResult{pid, {}};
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
