/*
 * Starts a private Xvfb, and openbox on it when asked, for the lifetime of a PrivateXServer, and
 * runs helper tools with their output captured. The constructor spawns Xvfb with -displayfd
 * writing into a pipe, reads the display number up to the newline, points DISPLAY there, then
 * starts openbox and polls xprop until the root window carries _NET_SUPPORTING_WM_CHECK. ok_
 * becomes true only when every step succeeded; an early return leaves it false. Stop ends openbox
 * before the server, and the destructor also restores or unsets the DISPLAY seen at construction.
 */
#include "tests/e2e/dialogs/private_x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/linux/child_process.h"

namespace tavrel::e2e {

using platform::SpawnChild;
using platform::SpawnRequest;
using platform::UniqueFd;

namespace {

// SIGTERM, then waitpid retried on EINTR so a signal cannot leave a zombie; pid -1 afterwards
// makes a second call do nothing.
void EndChild(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
}

}  // namespace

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
  // The parent's copy of the write end is closed at once, so read reaches end of file when the
  // tool exits.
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

PrivateXServer::PrivateXServer(bool with_window_manager) {
  if (const char* old = std::getenv("DISPLAY")) old_display_ = old;

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  UniqueFd read_end(fds[0]);
  UniqueFd write_end(fds[1]);
  // -displayfd picks a free display and writes its number once the server accepts connections.
  SpawnRequest request;
  request.program = "Xvfb";
  // -displayfd 1 writes the number to the child's descriptor 1, which stdout_fd ties to the pipe;
  // -noreset keeps the server from resetting when its last client leaves.
  request.argv = {"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
  request.search_path = true;
  request.stdout_fd = write_end.Get();
  request.stdin_from_null = true;
  const auto spawned = SpawnChild(request);
  write_end.Reset();
  if (spawned.pid < 0) return;
  server_pid_ = spawned.pid;

  std::string number;
  char c = 0;
  while (::read(read_end.Get(), &c, 1) == 1 && c != '\n') number.push_back(c);
  if (number.empty()) return;
  display_ = ":" + number;
  ::setenv("DISPLAY", display_.c_str(), 1);
  // Keep GTK from looking for session services that a bare test machine does not have.
  ::setenv("NO_AT_BRIDGE", "1", 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);

  if (with_window_manager) {
    SpawnRequest wm;
    wm.program = "openbox";
    wm.argv = {"openbox", "--sm-disable"};
    wm.search_path = true;
    wm.stdin_from_null = true;
    const auto wm_spawned = SpawnChild(wm);
    if (wm_spawned.pid < 0) return;
    window_manager_pid_ = wm_spawned.pid;
    // Ready once it has announced itself on the root window.
    bool ready = false;
    // 200 polls 50 ms apart allow up to ten seconds.
    for (int i = 0; i < 200 && !ready; ++i) {
      const auto prop = RunTool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
      ready = prop && prop->find("window id") != std::string::npos;
      if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ready) return;
  }
  ok_ = true;
}

void PrivateXServer::Stop() {
  EndChild(window_manager_pid_);
  EndChild(server_pid_);
}

PrivateXServer::~PrivateXServer() {
  Stop();
  if (old_display_) {
    ::setenv("DISPLAY", old_display_->c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }
}

}  // namespace tavrel::e2e
