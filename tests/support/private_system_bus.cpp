/*
 * Runs dbus-daemon on a socket in a fresh temporary folder, with a generated configuration. Start
 * waits for the address line on a pipe, so a returned bus accepts connections. Kill and Start can
 * be paired to simulate a crash and a restart at the same address, and the destructor stops the
 * daemon and removes the folder.
 */
#include "tests/support/private_system_bus.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "tests/support/helper_process.h"

// Read to pass the test's whole environment on to the daemon.
extern char** environ;

namespace tavrel::testing {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

PrivateSystemBus::PrivateSystemBus() {
  std::string pattern = (fs::temp_directory_path() / "tavrel-bus-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern then holds the created folder.
  if (!mkdtemp(pattern.data())) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  dir_ = pattern;
  socket_ = dir_ / "system_bus_socket";
  // Everything allowed between the bus's clients, and no service started on demand: a name is on the
  // bus only while a test's process holds it.
  std::ofstream(dir_ / "bus.conf")
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>session</type>\n"
         "  <listen>unix:path="
      << socket_.string()
      << "</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow user=\"*\"/>\n"
         "    <allow own=\"*\"/>\n"
         "    <allow send_destination=\"*\"/>\n"
         "    <allow receive_sender=\"*\"/>\n"
         "  </policy>\n"
         "</busconfig>\n";
  // A failed constructor runs no destructor, so the folder is removed here before rethrowing.
  try {
    Start();
  } catch (...) {
    fs::remove_all(dir_);
    throw;
  }
}

// StopHelper does nothing when pid_ is -1 after Kill. The error_code overload keeps the destructor
// from throwing.
PrivateSystemBus::~PrivateSystemBus() {
  StopHelper(pid_);
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void PrivateSystemBus::Start() {
  // Removes the socket a killed daemon left behind, so the new one can bind the same path.
  fs::remove(socket_);
  int fds[2];
  // O_CLOEXEC keeps both ends out of the daemon except the copy placed on descriptor 3.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  try {
    // --print-address=3 matches SpawnHelper's default report_as of 3.
    pid_ = SpawnHelper({"dbus-daemon", "--config-file=" + (dir_ / "bus.conf").string(), "--nofork", "--nopidfile",
                        "--print-address=3"},
                       env, dir_ / "dbus-daemon.log", fds[1]);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  // Closing the write end here lets ReadReportLine see end of file if the daemon dies before
  // printing.
  close(fds[1]);
  // The daemon prints its address once it listens.
  std::string address = ReadReportLine(fds[0], 30s);
  close(fds[0]);
  // No newline means the deadline passed or the pipe closed first.
  if (address.find('\n') == std::string::npos) {
    StopHelper(pid_);
    pid_ = -1;
    throw std::runtime_error("dbus-daemon did not report its address");
  }
}

void PrivateSystemBus::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace tavrel::testing
