/*
 * Runs python3-dbusmock as a child process whose system bus is the given private address, and
 * drives it through the test's own connection. The constructor returns only once the child owns
 * org.freedesktop.UPower. The setters then call the template's Mock interface or Properties.Set on
 * the daemon object, and each is checked by CheckBusCall. Pause, Resume and Stop signal or end the
 * child through pid_.
 */
#include "tests/support/upower_mock.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "tests/support/helper_process.h"
#include "tests/support/private_system_bus.h"

extern char** environ;

namespace tavrel::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kService = "org.freedesktop.UPower";
constexpr const char* kDaemonPath = "/org/freedesktop/UPower";
constexpr const char* kDevicePath = "/org/freedesktop/UPower/devices/DisplayDevice";
constexpr const char* kMockInterface = "org.freedesktop.DBus.Mock";

// Appends p's value to m as a variant of its type; negative on failure.
int AppendVariant(sd_bus_message* m, const MockProperty& p) {
  // Each alternative becomes a variant of one basic type: bool as b, uint32 as u, int64 as x,
  // double as d, string as s. bool is passed as int, the type sd-bus reads for b from its varargs.
  struct Appender {
    sd_bus_message* m;
    int operator()(bool b) const { return sd_bus_message_append(m, "v", "b", static_cast<int>(b)); }
    int operator()(std::uint32_t u) const { return sd_bus_message_append(m, "v", "u", u); }
    int operator()(std::int64_t x) const { return sd_bus_message_append(m, "v", "x", x); }
    int operator()(double d) const { return sd_bus_message_append(m, "v", "d", d); }
    int operator()(const std::string& s) const { return sd_bus_message_append(m, "v", "s", s.c_str()); }
  };
  return std::visit(Appender{m}, p.value);
}

}  // namespace

// The first negative result stays in r and skips every later step, so a failure part way leaves
// the remaining properties unwritten and is returned as is. An empty list gives an empty a{sv}.
int AppendProperties(sd_bus_message* m, const std::vector<MockProperty>& properties) {
  int r = sd_bus_message_open_container(m, 'a', "{sv}");
  for (const MockProperty& p : properties) {
    if (r >= 0) r = sd_bus_message_open_container(m, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append(m, "s", p.name.c_str());
    if (r >= 0) r = AppendVariant(m, p);
    if (r >= 0) r = sd_bus_message_close_container(m);
  }
  return r >= 0 ? sd_bus_message_close_container(m) : r;
}

UPowerMock::UPowerMock(const std::string& address, const std::filesystem::path& log) : bus_(ConnectTestBus(address)) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // Drops any inherited system bus address so the child's --system connects only to address; 24
    // is the prefix's length.
    if (std::strncmp(*e, "DBUS_SYSTEM_BUS_ADDRESS=", 24) != 0) env.emplace_back(*e);
  }
  env.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + address);
  pid_ = SpawnHelper({TAVREL_DBUSMOCK_PYTHON, "-m", "dbusmock", "--system", "--template", "upower"}, env, log);

  // Polls NameHasOwner every 20 ms for up to 30 seconds; a failing bus call throws at once through
  // CheckBusCall.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  for (;;) {
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = sd_bus_call_method(bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", &error, &reply, "s", kService);
    int owned = 0;
    if (r >= 0) r = sd_bus_message_read(reply, "b", &owned);
    sd_bus_message_unref(reply);
    CheckBusCall(r, error, "asking for the mock's name");
    if (owned) return;
    // A child that has already exited is reaped here, so the test fails at once with the log's
    // path instead of waiting out the deadline.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("the UPower mock ended at start-up; see " + log.string());
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // A constructor that throws gets no destructor call, so the child is stopped here before the
      // throw.
      StopHelper(pid_);
      pid_ = -1;
      throw std::runtime_error("the UPower mock did not take its name");
    }
    std::this_thread::sleep_for(20ms);
  }
}

UPowerMock::~UPowerMock() { Stop(); }

void UPowerMock::SetDisplayDevice(const std::vector<MockProperty>& properties) {
  sd_bus_message* raw = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int r =
      sd_bus_message_new_method_call(bus_.get(), &raw, kService, kDaemonPath, kMockInterface, "SetDeviceProperties");
  // Owns the message so it is unreferenced on every path, including the throw from CheckBusCall.
  std::unique_ptr<sd_bus_message, sd_bus_message* (*)(sd_bus_message*)> call(raw, sd_bus_message_unref);
  if (r >= 0) r = sd_bus_message_append(raw, "o", kDevicePath);
  if (r >= 0) r = AppendProperties(raw, properties);
  if (r >= 0) r = sd_bus_call(bus_.get(), raw, 0, &error, nullptr);
  CheckBusCall(r, error, "setting the display device");
}

void UPowerMock::SetOnBattery(bool on_battery) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const int r =
      sd_bus_call_method(bus_.get(), kService, kDaemonPath, "org.freedesktop.DBus.Properties", "Set", &error, nullptr,
                         "ssv", "org.freedesktop.UPower", "OnBattery", "b", static_cast<int>(on_battery));
  CheckBusCall(r, error, "setting OnBattery");
}

void UPowerMock::RemoveDisplayDevice() {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const int r = sd_bus_call_method(bus_.get(), kService, kDaemonPath, kMockInterface, "RemoveObject", &error, nullptr,
                                   "o", kDevicePath);
  CheckBusCall(r, error, "removing the display device");
}

// While the child is stopped, calls to the mock get no reply and block until Resume or their
// timeout.
void UPowerMock::Pause() { kill(pid_, SIGSTOP); }

void UPowerMock::Resume() { kill(pid_, SIGCONT); }

void UPowerMock::Stop() {
  StopHelper(pid_);
  pid_ = -1;
}

}  // namespace tavrel::testing
