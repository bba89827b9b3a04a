#include "tests/support/private_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/x_test_client.h"

extern char** environ;

namespace tavrel::testing {
namespace {

using namespace std::chrono_literals;

// The file descriptor Xvfb reports its display number on.
constexpr int kDisplayFd = 9;

std::runtime_error Failure(const std::string& what) { return std::runtime_error(what + ": " + std::strerror(errno)); }

// Starts args[0] (searched on PATH) with the given environment and all three standard streams on
// /dev/null; report_fd, when not -1, becomes kDisplayFd in the child.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int report_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (report_fd != -1) posix_spawn_file_actions_adddup2(&actions, report_fd, kDisplayFd);
  // Its own process group, so that a test's signals never reach it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);

  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    errno = rc;
    throw Failure("cannot start " + args[0]);
  }
  return pid;
}

std::vector<std::string> EnvironmentWithDisplay(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  }
  env.push_back("DISPLAY=" + display);
  return env;
}

// Asks pid to end, then insists; reaps it.
void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(10ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

bool Exited(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

}  // namespace

PrivateXServer::PrivateXServer(WindowManager wm) {
  StartXvfb();
  if (wm == WindowManager::kOpenbox) {
    try {
      StartOpenbox();
    } catch (...) {
      Stop(wm_pid_);
      Stop(xvfb_pid_);
      throw;
    }
  }
}

PrivateXServer::~PrivateXServer() {
  Stop(wm_pid_);
  Stop(xvfb_pid_);
}

void PrivateXServer::StartXvfb() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw Failure("pipe2");
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  try {
    xvfb_pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(kDisplayFd), "-nolisten", "tcp", "-noreset", "-screen", "0",
                       "800x600x24"},
                      env, fds[1]);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  close(fds[1]);
  // Xvfb writes the display number and a newline once it accepts clients.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd pfd{fds[0], POLLIN, 0};
    if (poll(&pfd, 1, 100) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    Stop(xvfb_pid_);
    xvfb_pid_ = -1;
    throw std::runtime_error("Xvfb did not report a display");
  }
  number_ = std::stoi(number);
  display_ = ":" + std::to_string(number_);
}

void PrivateXServer::StartOpenbox() {
  wm_pid_ = Spawn({"openbox", "--sm-disable"}, EnvironmentWithDisplay(display_), -1);
  // openbox announces itself before it manages windows: wait until a probe window gets managed.
  XTestClient probe(display_);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  for (;;) {
    if (Exited(wm_pid_)) {
      wm_pid_ = -1;
      throw std::runtime_error("openbox ended at start-up");
    }
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("openbox did not take over the screen");
    if (!probe.WindowManagerRuns()) {
      std::this_thread::sleep_for(20ms);
      continue;
    }
    const xcb_window_t wnd = probe.CreateWindow("probe");
    probe.Map(wnd);
    const bool managed = WaitUntil([&] { return probe.WmState(wnd) == XTestClient::kNormal; }, 500ms);
    probe.Destroy(wnd);
    if (managed) return;
  }
}

void PrivateXServer::Kill() {
  if (xvfb_pid_ <= 0) return;
  kill(xvfb_pid_, SIGKILL);
  waitpid(xvfb_pid_, nullptr, 0);
  xvfb_pid_ = -1;
  CleanUpDisplayFiles();
}

void PrivateXServer::CleanUpDisplayFiles() const {
  // What a killed server leaves behind; a stale lock would only slow the next server's start.
  unlink(("/tmp/.X" + std::to_string(number_) + "-lock").c_str());
  unlink(("/tmp/.X11-unix/X" + std::to_string(number_)).c_str());
}

}  // namespace tavrel::testing
