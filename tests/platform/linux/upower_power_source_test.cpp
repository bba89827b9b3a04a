// The power source against UPower as python3-dbusmock's upower template plays it on a private bus:
// property changes, a device that is missing or odd, and the fall-back to sysfs when UPower or the bus
// goes or stops answering; and what another client on the bus sends in UPower's name.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/desktop_power_source.h"
#include "tests/platform/power_status_printer.h"
#include "tests/support/bus_impostor.h"
#include "tests/support/private_system_bus.h"
#include "tests/support/upower_mock.h"

namespace tavrel::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::MockProperty;

constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
constexpr auto kPatience = 30s;  // generous: the tests share two cores with parallel builds

// What the sysfs fixture gives: on battery at 33 %, no times; nothing the mock is made to report.
const SystemPowerStatus kSysfs{0, 0, 33, kUnknown, kUnknown, kUnknown};

// A battery that charges, discharges, is full or in an unknown state, with the snapshot it gives.
struct StateCase {
  const char* name;
  bool on_battery;
  std::vector<MockProperty> device;
  SystemPowerStatus expected;
};

std::vector<MockProperty> BatteryDevice(std::uint32_t state, double percentage, double rate, std::int64_t to_empty,
                                        std::int64_t to_full) {
  return {{"Type", std::uint32_t{2}}, {"IsPresent", true},  {"State", state},          {"Percentage", percentage},
          {"EnergyFull", 50.0},       {"EnergyRate", rate}, {"TimeToEmpty", to_empty}, {"TimeToFull", to_full}};
}

const StateCase kStates[] = {
    {"charging", false, BatteryDevice(1, 42.0, 10.0, 0, 3600), {1, kBatteryCharging, 42, kUnknown, kUnknown, 3600}},
    {"discharging", true, BatteryDevice(2, 45.4, 12.5, 5400, 0), {0, 0, 45, 5400, 14400, kUnknown}},
    {"full", false, BatteryDevice(4, 100.0, 0.0, 0, 0), {1, kBatteryHigh, 100, kUnknown, kUnknown, kUnknown}},
    {"unknown", false, BatteryDevice(0, 50.0, 0.0, 0, 0), {1, 0, 50, kUnknown, kUnknown, kUnknown}},
    {"critical", true, BatteryDevice(2, 3.0, 20.0, 90, 0), {0, kBatteryLow | kBatteryCritical, 3, 90, 9000, kUnknown}},
    {"not present", false, {{"IsPresent", false}}, {1, kNoSystemBattery, 255, kUnknown, kUnknown, kUnknown}},
    {"line power device",
     true,
     {{"Type", std::uint32_t{1}}, {"IsPresent", true}},
     {0, kNoSystemBattery, 255, kUnknown, kUnknown, kUnknown}},
    // Values of the wrong type count as missing: neither charge nor state known.
    {"odd types",
     false,
     {{"Type", std::uint32_t{2}},
      {"IsPresent", true},
      {"State", std::string("charging")},
      {"Percentage", std::string("80")},
      {"TimeToFull", std::int64_t{600}}},
     {1, kBatteryFlagUnknown, 255, kUnknown, kUnknown, kUnknown}},
};

class UPowerSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tavrel-upower-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    WriteSupply("AC", {{"type", "Mains"}, {"online", "0"}});
    WriteSupply("BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "33"}});
    bus_ = std::make_unique<testing::PrivateSystemBus>();
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_->Address().c_str(), 1);
    mock_ = std::make_unique<testing::UPowerMock>(bus_->Address(), dir_ / "mock.log");
  }

  void TearDown() override {
    mock_.reset();
    bus_.reset();
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    fs::remove_all(dir_);
  }

  void WriteSupply(const std::string& name, const std::map<std::string, std::string>& files) {
    fs::create_directories(dir_ / "power" / name);
    for (const auto& [file, text] : files) std::ofstream(dir_ / "power" / name / file) << text << "\n";
  }

  std::unique_ptr<DesktopPowerSource> Source(std::chrono::milliseconds retry_after = kUPowerRetryAfter) {
    return std::make_unique<DesktopPowerSource>(DesktopPowerSource::Settings{
        .sysfs_root = (dir_ / "power").string(), .use_upower = true, .retry_after = retry_after});
  }

  void Drive(const StateCase& c) {
    mock_->SetOnBattery(c.on_battery);
    mock_->SetDisplayDevice(c.device);
  }

  static SystemPowerStatus Read(PowerSource& source) {
    SystemPowerStatus status{7, 7, 7, 7, 7, 7};
    EXPECT_TRUE(source.GetSystemPowerStatus(status));
    return status;
  }

  // The source's snapshot once it equals expected (the signals take their time across the bus), or
  // the last one read when the patience runs out.
  static SystemPowerStatus ReadUntil(PowerSource& source, const SystemPowerStatus& expected) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    SystemPowerStatus status = Read(source);
    while (!(status == expected) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
      status = Read(source);
    }
    return status;
  }

  // Waits on the source's descriptor until ProcessPowerChanges has taken in something; its answer.
  static bool WaitForChange(DesktopPowerSource& source) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      const PowerWatchRequest request = source.WatchRequest();
      if (request.fd < 0) return source.ProcessPowerChanges();
      pollfd pfd{request.fd, request.events, 0};
      if (::poll(&pfd, 1, request.timeout_ms < 0 ? 100 : std::min(request.timeout_ms, 100)) > 0 ||
          request.timeout_ms == 0) {
        return source.ProcessPowerChanges();
      }
    }
    ADD_FAILURE() << "nothing arrived on the bus";
    return false;
  }

  fs::path dir_;
  std::unique_ptr<testing::PrivateSystemBus> bus_;
  std::unique_ptr<testing::UPowerMock> mock_;
};

TEST_F(UPowerSourceTest, FollowsEachStateThroughItsChangeSignals) {
  auto source = Source();
  EXPECT_EQ(Read(*source), (SystemPowerStatus{1, kNoSystemBattery, 255, kUnknown, kUnknown, kUnknown}))
      << "the template starts with an empty display device, on mains";
  for (const StateCase& c : kStates) {
    Drive(c);
    EXPECT_EQ(ReadUntil(*source, c.expected), c.expected) << c.name;
  }
}

TEST_F(UPowerSourceTest, ReadsEachStateOnAFirstRead) {
  for (const StateCase& c : kStates) {
    Drive(c);
    auto source = Source();
    EXPECT_EQ(Read(*source), c.expected) << c.name;
  }
}

TEST_F(UPowerSourceTest, SignalsWakeTheWaitAndTheirValuesNeedNoCall) {
  Drive(kStates[0]);
  auto source = Source();
  ASSERT_EQ(Read(*source), kStates[0].expected);
  // Steady: nothing to do until the bus has something.
  PowerWatchRequest request = source->WatchRequest();
  EXPECT_GE(request.fd, 0);
  EXPECT_EQ(request.timeout_ms, -1);

  mock_->SetDisplayDevice({{"IconName", std::string("battery-full-charging")}});
  EXPECT_FALSE(WaitForChange(*source)) << "a property the snapshot does not show changed";
  mock_->SetDisplayDevice({{"Percentage", 55.0}});
  EXPECT_TRUE(WaitForChange(*source));

  // A call now would find nobody answering and fall back to sysfs: the signal's value is served.
  mock_->Pause();
  SystemPowerStatus expected = kStates[0].expected;
  expected.BatteryLifePercent = 55;
  EXPECT_EQ(Read(*source), expected);
  EXPECT_EQ(source->WatchRequest().timeout_ms, -1);
  mock_->Resume();
}

TEST_F(UPowerSourceTest, MissingDisplayDeviceMeansNoBattery) {
  mock_->SetOnBattery(true);
  mock_->RemoveDisplayDevice();
  auto source = Source();
  EXPECT_EQ(Read(*source), (SystemPowerStatus{0, kNoSystemBattery, 255, kUnknown, kUnknown, kUnknown}));
}

// Every way of losing UPower: sysfs serves in the very refresh that finds out.
struct LossCase {
  const char* name;
  std::function<void(testing::PrivateSystemBus& bus, testing::UPowerMock& mock)> lose;
  bool wait_first;  // the event wait notices before the refresh does
};

TEST_F(UPowerSourceTest, FallsBackToSysfsInTheRefreshThatLosesUPower) {
  const LossCase cases[] = {
      {"bus killed, seen by the refresh", [](auto& bus, auto&) { bus.Kill(); }, false},
      {"bus killed, seen by the wait", [](auto& bus, auto&) { bus.Kill(); }, true},
      {"UPower gone", [](auto&, auto& mock) { mock.Stop(); }, true},
  };
  for (const LossCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!mock_) {  // the previous case took them down
      bus_ = std::make_unique<testing::PrivateSystemBus>();
      ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_->Address().c_str(), 1);
      mock_ = std::make_unique<testing::UPowerMock>(bus_->Address(), dir_ / "mock.log");
    }
    Drive(kStates[1]);
    auto source = Source();
    ASSERT_EQ(Read(*source), kStates[1].expected);
    c.lose(*bus_, *mock_);
    if (c.wait_first) {
      EXPECT_TRUE(WaitForChange(*source));
    }
    EXPECT_EQ(Read(*source), kSysfs);
    EXPECT_EQ(source->WatchRequest().fd, -1) << "sysfs is read on a timer";
    EXPECT_EQ(Read(*source), kSysfs);
    mock_.reset();
    bus_.reset();
  }
}

TEST_F(UPowerSourceTest, UPowerThatDoesNotAnswerTimesOutToSysfsAndIsAskedAgainLater) {
  Drive(kStates[0]);
  mock_->Pause();
  auto source = Source(0ms);
  EXPECT_EQ(Read(*source), kSysfs);
  mock_->Resume();
  EXPECT_EQ(Read(*source), kStates[0].expected);
}

TEST_F(UPowerSourceTest, ReturnsToUPowerWhenTheBusComesBack) {
  Drive(kStates[1]);
  auto source = Source(0ms);
  ASSERT_EQ(Read(*source), kStates[1].expected);
  mock_.reset();
  bus_->Kill();
  EXPECT_EQ(Read(*source), kSysfs);
  EXPECT_EQ(Read(*source), kSysfs) << "no bus to connect to";
  bus_->Start();
  mock_ = std::make_unique<testing::UPowerMock>(bus_->Address(), dir_ / "mock.log");
  Drive(kStates[0]);
  EXPECT_EQ(Read(*source), kStates[0].expected);
}

TEST_F(UPowerSourceTest, SysfsWithoutABusOrWhenAPowerSupplyFolderIsNamed) {
  Drive(kStates[0]);
  {
    ::setenv("TAVREL_POWER_SUPPLY_DIR", (dir_ / "power").c_str(), 1);
    auto source = CreatePowerSource();
    ::unsetenv("TAVREL_POWER_SUPPLY_DIR");
    EXPECT_EQ(Read(*source), kSysfs) << "the named folder wins over UPower";
    EXPECT_EQ(source->WatchRequest().fd, -1);
  }
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (dir_ / "no-bus").string()).c_str(), 1);
  auto source = Source(0ms);
  EXPECT_EQ(Read(*source), kSysfs);
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_->Address().c_str(), 1);
  EXPECT_EQ(Read(*source), kStates[0].expected) << "the bus is there now";
}

// Another client speaks in UPower's name, straight to the source's connection or to everyone: the power
// state stays UPower's. Each case is followed by a real change of UPower's, which arrives after the forgery,
// so once the source shows it, the forgery has been taken in or ignored.
struct ForgeryCase {
  const char* name;
  bool to_everyone;           // else sent to the source's connection
  bool claim_the_name_first;  // a NameOwnerChanged handing UPower's name to the impostor comes first
  const char* path;
  const char* interface;
  std::vector<MockProperty> changed;
};

constexpr const char* kDevice = "/org/freedesktop/UPower/devices/DisplayDevice";
constexpr const char* kDaemon = "/org/freedesktop/UPower";

const ForgeryCase kForgeries[] = {
    {"device charging at 3 %, to the source",
     false,
     false,
     kDevice,
     "org.freedesktop.UPower.Device",
     {{"Percentage", 3.0}, {"State", std::uint32_t{1}}}},
    {"on mains, to the source", false, false, kDaemon, "org.freedesktop.UPower", {{"OnBattery", false}}},
    {"device charging at 3 %, to everyone",
     true,
     false,
     kDevice,
     "org.freedesktop.UPower.Device",
     {{"Percentage", 3.0}, {"State", std::uint32_t{1}}}},
    {"on mains, to everyone", true, false, kDaemon, "org.freedesktop.UPower", {{"OnBattery", false}}},
    {"name claimed, then device charging, to the source",
     false,
     true,
     kDevice,
     "org.freedesktop.UPower.Device",
     {{"Percentage", 3.0}, {"State", std::uint32_t{1}}}},
    {"name claimed, then on mains, to everyone", true, true, kDaemon, "org.freedesktop.UPower", {{"OnBattery", false}}},
};

// DC 87 %, discharging at 12.5 W with 1:30 left.
SystemPowerStatus Discharging(std::uint8_t percent) { return {0, kBatteryHigh, percent, 5400, 14400, kUnknown}; }

TEST_F(UPowerSourceTest, OnlyUPowerChangesThePowerState) {
  mock_->SetOnBattery(true);
  mock_->SetDisplayDevice(BatteryDevice(2, 87.0, 12.5, 5400, 0));
  testing::BusImpostor impostor(bus_->Address());
  const std::set<std::string> before = impostor.Connections();
  auto source = Source();
  ASSERT_EQ(Read(*source), Discharging(87));
  // The source's connection: the one that came with it.
  std::vector<std::string> added;
  for (const std::string& name : impostor.Connections()) {
    if (!before.contains(name)) added.push_back(name);
  }
  ASSERT_EQ(added.size(), 1u);
  const std::string upower = impostor.OwnerOf("org.freedesktop.UPower");

  std::uint8_t percent = 87;
  for (const ForgeryCase& c : kForgeries) {
    SCOPED_TRACE(c.name);
    const std::string to = c.to_everyone ? "" : added[0];
    if (c.claim_the_name_first) {
      impostor.SendNameOwnerChanged(to, "org.freedesktop.UPower", upower, impostor.UniqueName());
    }
    impostor.SendPropertiesChanged(to, c.path, c.interface, c.changed, {});
    impostor.Sync();
    --percent;
    mock_->SetDisplayDevice({{"Percentage", static_cast<double>(percent)}});
    EXPECT_EQ(ReadUntil(*source, Discharging(percent)), Discharging(percent));
  }
}

TEST_F(UPowerSourceTest, FollowsUPowerRestartedUnderANewName) {
  testing::BusImpostor observer(bus_->Address());
  Drive(kStates[1]);
  auto source = Source();  // asks UPower again only a minute after losing it
  ASSERT_EQ(Read(*source), kStates[1].expected);
  const std::string first = observer.OwnerOf("org.freedesktop.UPower");

  mock_.reset();
  mock_ = std::make_unique<testing::UPowerMock>(bus_->Address(), dir_ / "mock.log");
  ASSERT_NE(observer.OwnerOf("org.freedesktop.UPower"), first);
  Drive(kStates[0]);
  EXPECT_EQ(ReadUntil(*source, kStates[0].expected), kStates[0].expected) << "the new UPower's figures";

  // The new UPower's signals count: nothing else would make the source read again.
  mock_->SetDisplayDevice({{"Percentage", 55.0}});
  SystemPowerStatus expected = kStates[0].expected;
  expected.BatteryLifePercent = 55;
  EXPECT_EQ(ReadUntil(*source, expected), expected);
}

}  // namespace
}  // namespace tavrel::platform
