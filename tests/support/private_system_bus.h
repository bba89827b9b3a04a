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

}  // namespace tavrel::testing
