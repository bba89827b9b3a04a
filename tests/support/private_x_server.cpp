/*
 * Starts the private desktop starter script and takes the X display name from the first line of
 * its standard output. The report pipe stays open for the object's life, so Kill can signal the
 * starter with SIGUSR1 and then wait for its "gone" line. The starter's standard error goes to a
 * per-instance log, whose contents become the exception text when startup fails.
 */
#include "tests/support/private_x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "tests/support/helper_process.h"

extern char** environ;

namespace tavrel::testing {
namespace {

using namespace std::chrono_literals;

// What the starter may take: the server and, twice at most, the window manager, each within its own 30 s.
constexpr auto kStartLimit = 100s;

// The pid together with a shared atomic counter keeps logs apart across processes and across
// servers in one process.
std::filesystem::path NewLogPath() {
  static std::atomic<int> count{0};
  return std::filesystem::temp_directory_path() /
         ("tavrel-desktop-" + std::to_string(getpid()) + "-" + std::to_string(count++) + ".log");
}

// Trailing newlines are trimmed so the log can serve directly as the exception message.
std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

// The write end is held in a UniqueFd released when the constructor ends, so the parent keeps only
// the read end and sees end of file if the starter dies.
PrivateXServer::PrivateXServer(WindowManager wm) : log_(NewLogPath()), has_wm_(wm == WindowManager::kOpenbox) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  reports_ = platform::UniqueFd(fds[0]);
  const platform::UniqueFd report_end(fds[1]);
  std::vector<std::string> args{TAVREL_PYTHON, TAVREL_PRIVATE_DESKTOP, "--screen", "800x600x24", "--timeout", "30"};
  if (has_wm_) args.emplace_back("--window-manager");
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  starter_pid_ = SpawnHelper(args, env, log_, report_end.Get(), STDOUT_FILENO);
  std::string line = ReadReportLine(reports_.Get(), kStartLimit);
  // ":0\n" is the shortest accepted line: a colon, at least one character, and the newline.
  if (line.size() < 3 || line.front() != ':' || line.back() != '\n') {
    StopHelper(starter_pid_);
    starter_pid_ = -1;
    const std::string reason = Contents(log_);
    std::filesystem::remove(log_);
    throw std::runtime_error(reason.empty() ? "the private desktop did not start" : reason);
  }
  line.pop_back();
  display_ = line;
}

PrivateXServer::~PrivateXServer() {
  StopHelper(starter_pid_);
  std::error_code ignored;
  std::filesystem::remove(log_, ignored);
}

// killed_ makes a second Kill do nothing; any answer other than "gone\n" within 30 s throws.
void PrivateXServer::Kill() {
  if (starter_pid_ <= 0 || killed_) return;
  killed_ = true;
  kill(starter_pid_, SIGUSR1);
  if (ReadReportLine(reports_.Get(), 30s) != "gone\n") throw std::runtime_error("the X server did not end");
}

}  // namespace tavrel::testing
