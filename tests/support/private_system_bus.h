#pragma once
// A private message bus (dbus-daemon with a configuration of its own, no service activation) standing
// in for the system bus in tests: programs reach it through $DBUS_SYSTEM_BUS_ADDRESS.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tavrel::testing {

class PrivateSystemBus {
 public:
  // Starts the bus and waits until it accepts connections; throws std::runtime_error otherwise.
  PrivateSystemBus();
  ~PrivateSystemBus();
  PrivateSystemBus(const PrivateSystemBus&) = delete;
  PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

  // "unix:path=...", the value for DBUS_SYSTEM_BUS_ADDRESS.
  std::string Address() const { return "unix:path=" + socket_.string(); }
  // Ends the bus abruptly (SIGKILL), as a crash would, and waits until it is gone.
  void Kill();
  // A new bus at the same address, after Kill.
  void Start();

 private:
  std::filesystem::path dir_, socket_;
  pid_t pid_ = -1;
};

// Starts args[0] (searched on PATH) in its own process group with the environment env, standard input
// and output on /dev/null and standard error on log (appended); report_fd, when not -1, becomes
// descriptor 3 in the child. Throws std::runtime_error when it cannot be started.
pid_t SpawnHelper(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::filesystem::path& log, int report_fd = -1);
// SIGTERM, then SIGKILL when it does not end within five seconds; reaps it.
void StopHelper(pid_t pid);

}  // namespace tavrel::testing
