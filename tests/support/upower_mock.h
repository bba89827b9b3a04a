#pragma once
// python3-dbusmock's upower template on a private bus, driven as UPower would change: the display
// device's properties, OnBattery, the device gone, the daemon stopped or gone.
#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tests/support/test_bus_client.h"

namespace tavrel::testing {

// One property with its D-Bus type: b, u, x, d or s.
struct MockProperty {
  std::string name;
  std::variant<bool, std::uint32_t, std::int64_t, double, std::string> value;
};

// Appends the properties to m as a dictionary of variants (a{sv}); negative on failure.
int AppendProperties(sd_bus_message* m, const std::vector<MockProperty>& properties);

class UPowerMock {
 public:
  // Starts the mock on the bus at address and waits until it owns org.freedesktop.UPower; throws
  // std::runtime_error otherwise. Its output goes to log.
  UPowerMock(const std::string& address, const std::filesystem::path& log);
  ~UPowerMock();
  UPowerMock(const UPowerMock&) = delete;
  UPowerMock& operator=(const UPowerMock&) = delete;

  // Sets each property of the display device in turn; each change is signalled as UPower signals it.
  void SetDisplayDevice(const std::vector<MockProperty>& properties);
  void SetOnBattery(bool on_battery);
  void RemoveDisplayDevice();
  // Stops and resumes the mock's process (SIGSTOP, SIGCONT): a UPower that does not answer.
  void Pause();
  void Resume();
  // Ends the mock; its name leaves the bus.
  void Stop();

 private:
  TestBus bus_;  // the test's own connection, for driving the mock
  pid_t pid_ = -1;
};

}  // namespace tavrel::testing
