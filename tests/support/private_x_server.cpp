#include "tests/support/private_x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/helper_process.h"
#include "tests/support/x_test_client.h"

extern char** environ;

namespace tavrel::testing {
namespace {

using namespace std::chrono_literals;

// The file descriptor Xvfb reports its display number on.
constexpr int kDisplayFd = 9;

std::runtime_error Failure(const std::string& what) { return std::runtime_error(what + ": " + std::strerror(errno)); }

std::vector<std::string> EnvironmentWithDisplay(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  }
  env.push_back("DISPLAY=" + display);
  return env;
}

bool Exited(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

}  // namespace

PrivateXServer::PrivateXServer(WindowManager wm) {
  StartXvfb();
  if (wm == WindowManager::kOpenbox) {
    try {
      StartOpenbox();
    } catch (...) {
      StopHelper(wm_pid_);
      StopHelper(xvfb_pid_);
      throw;
    }
  }
}

PrivateXServer::~PrivateXServer() {
  StopHelper(wm_pid_);
  StopHelper(xvfb_pid_);
}

void PrivateXServer::StartXvfb() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw Failure("pipe2");
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  try {
    xvfb_pid_ = SpawnHelper({"Xvfb", "-displayfd", std::to_string(kDisplayFd), "-nolisten", "tcp", "-noreset",
                             "-screen", "0", "800x600x24"},
                            env, {}, fds[1], kDisplayFd);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  close(fds[1]);
  // Xvfb writes the display number and a newline once it accepts clients.
  const std::string number = ReadReportLine(fds[0], 30s);
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    StopHelper(xvfb_pid_);
    xvfb_pid_ = -1;
    throw std::runtime_error("Xvfb did not report a display");
  }
  number_ = std::stoi(number);
  display_ = ":" + std::to_string(number_);
}

void PrivateXServer::StartOpenbox() {
  wm_pid_ = SpawnHelper({"openbox", "--sm-disable"}, EnvironmentWithDisplay(display_), {});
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
