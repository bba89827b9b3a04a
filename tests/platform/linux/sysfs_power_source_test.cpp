/*
 * Checks SysfsPowerSource against throwaway power-supply folders built in the temp directory, each
 * holding one subfolder per supply with one file per attribute. A PowerTree makes a fresh folder,
 * Add writes the supplies a Case names, and the source is pointed at that root; the snapshot it
 * fills must equal the Case's expected fields. The cases cover mains and USB lines, battery scope
 * and presence, energy against charge units, several batteries summed or averaged, the low, high
 * and critical bands, rounding and huge values. Other tests cover a missing or non-folder root,
 * attribute files that are not small regular files, and the root taken from the environment.
 */
#include "platform/linux/sysfs_power_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/platform/power_status_printer.h"

namespace tavrel::platform {
namespace {

namespace fs = std::filesystem;

// The all-ones value the expectations use wherever a battery time is not known.
constexpr std::uint32_t kUnknown = 0xFFFFFFFF;

// One supply directory: its name and attribute files.
struct Supply {
  // The subfolder name under the root, for example "BAT0" or "AC".
  std::string name;
  // Attribute file name to its text; Add writes each text with a newline after it.
  std::map<std::string, std::string> files;
};

// One parameterised case: the supplies to lay out and the snapshot they must give.
struct Case {
  std::string name;
  std::vector<Supply> supplies;
  // The expected line status, battery flag bits and percent, in the order Expected passes them on.
  std::uint8_t ac, flag, percent;
  // Expected remaining life and full life in seconds.
  std::uint32_t life, full_life;
  // Defaults to unknown, so a case that gives only five numbers expects no time to full.
  std::uint32_t to_full = kUnknown;

  // Builds the snapshot in the field order that SystemPowerStatus is aggregate-initialised with.
  SystemPowerStatus Expected() const { return {ac, flag, percent, life, full_life, to_full}; }
};

class PowerTree {
 public:
  PowerTree() {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern is a writable string and not a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "tavrel-power-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  // Removes the whole tree, so no case sees another's files.
  ~PowerTree() { fs::remove_all(root_); }
  void Add(const Supply& supply) {
    fs::create_directory(root_ / supply.name);
    // Every text gets a trailing newline, so the parser must accept the same trailing newline that
    // real attribute files carry.
    for (const auto& [file, text] : supply.files) std::ofstream(root_ / supply.name / file) << text << "\n";
  }
  std::string Root() const { return root_.string(); }

 private:
  fs::path root_;
};

Supply Mains(const std::string& online) { return {"AC", {{"type", "Mains"}, {"online", online}}}; }

// Lets gtest print a failing parameter by its name and not as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SysfsPowerSourceTest : public ::testing::TestWithParam<Case> {};

TEST_P(SysfsPowerSourceTest, MapsSupplies) {
  const Case& c = GetParam();
  PowerTree tree;
  for (const Supply& s : c.supplies) tree.Add(s);
  // The source reads only below the given root, never the system's folder.
  SysfsPowerSource source(tree.Root());
  SystemPowerStatus status;
  // A readable root gives true even when it holds no supplies at all.
  ASSERT_TRUE(source.GetSystemPowerStatus(status));
  EXPECT_EQ(status, c.Expected());
}

// Energies in µWh, powers in µW, charges in µAh, currents in µA, voltages in µV.
INSTANTIATE_TEST_SUITE_P(
    Trees, SysfsPowerSourceTest,
    ::testing::Values(
        Case{"NoSupplies", {}, 1, kNoSystemBattery, 255, kUnknown, kUnknown},
        Case{"MainsOnlyOffline", {Mains("0")}, 0, kNoSystemBattery, 255, kUnknown, kUnknown},
        Case{"ChargingOnMains",
             {Mains("1"),
              {"BAT0",
               {{"type", "Battery"},
                {"status", "Charging"},
                {"energy_now", "43000000"},
                {"energy_full", "50000000"},
                {"power_now", "10000000"}}}},
             1,
             kBatteryHigh | kBatteryCharging,
             86,
             kUnknown,
             kUnknown,
             2520},
        Case{"ChargingInChargeUnits",
             {{"BAT0",
               {{"type", "Battery"},
                {"status", "Charging"},
                {"charge_now", "1000000"},
                {"charge_full", "2000000"},
                {"current_now", "500000"}}}},
             1,
             kBatteryCharging,
             50,
             kUnknown,
             kUnknown,
             7200},
        Case{"ChargingAboveFullLeavesTimeToFullUnknown",
             {{"BAT0",
               {{"type", "Battery"},
                {"status", "Charging"},
                {"energy_now", "41000000"},
                {"energy_full", "40000000"},
                {"power_now", "1000000"}}}},
             1,
             kBatteryHigh | kBatteryCharging,
             100,
             kUnknown,
             kUnknown},
        Case{"DischargingEnergy",
             {Mains("0"),
              {"BAT0",
               {{"type", "Battery"},
                {"status", "Discharging"},
                {"energy_now", "20000000"},
                {"energy_full", "40000000"},
                {"power_now", "10000000"},
                {"capacity", "99"}}}},
             0,
             0,
             50,
             7200,
             14400},
        Case{"TwoBatteriesUseTotals",
             {{"BAT0",
               {{"type", "Battery"},
                {"status", "Discharging"},
                {"energy_now", "10000000"},
                {"energy_full", "40000000"},
                {"power_now", "5000000"},
                {"capacity", "99"}}},
              {"BAT1",
               {{"type", "Battery"},
                {"status", "Unknown"},
                {"energy_now", "40000000"},
                {"energy_full", "40000000"},
                {"power_now", "5000000"},
                {"capacity", "100"}}}},
             0,
             0,
             63,
             18000,
             28800},
        Case{"MouseBatteryIgnored",
             {Mains("1"),
              {"hidpp_battery_0",
               {{"type", "Battery"}, {"scope", "Device"}, {"status", "Discharging"}, {"capacity", "5"}}}},
             1,
             kNoSystemBattery,
             255,
             kUnknown,
             kUnknown},
        Case{"AbsentBatteryIgnored",
             {{"BAT1", {{"type", "Battery"}, {"present", "0"}, {"status", "Discharging"}, {"capacity", "5"}}}},
             1,
             kNoSystemBattery,
             255,
             kUnknown,
             kUnknown},
        Case{"ChargeOnlyNegativeCurrent",
             {{"BAT0",
               {{"type", "Battery"},
                {"scope", "System"},
                {"status", "Discharging"},
                {"charge_now", "2000000"},
                {"charge_full", "4000000"},
                {"current_now", "-1000000"}}}},
             0,
             0,
             50,
             7200,
             14400},
        Case{"MixedUnitsConvertedByDesignVoltage",
             {{"BAT0",
               {{"type", "Battery"},
                {"status", "Discharging"},
                {"energy_now", "20000000"},
                {"energy_full", "40000000"},
                {"power_now", "10000000"}}},
              {"BAT1",
               {{"type", "Battery"},
                {"status", "Discharging"},
                {"charge_now", "1000000"},
                {"charge_full", "2000000"},
                {"current_now", "500000"},
                {"voltage_min_design", "10000000"}}}},
             0,
             0,
             50,
             7200,
             14400},
        Case{"MixedUnitsWithoutVoltageAverageCapacity",
             {{"BAT0",
               {{"type", "Battery"},
                {"status", "Discharging"},
                {"energy_now", "20000000"},
                {"energy_full", "40000000"},
                {"power_now", "10000000"},
                {"capacity", "80"}}},
              {"BAT1",
               {{"type", "Battery"},
                {"status", "Discharging"},
                {"charge_now", "1000000"},
                {"charge_full", "2000000"},
                {"current_now", "500000"},
                {"capacity", "41"}}}},
             0,
             0,
             61,
             kUnknown,
             kUnknown},
        Case{"TextWhereNumbersBelong",
             {{"BAT0",
               {{"type", "Battery"},
                {"status", "Discharging"},
                {"energy_now", "abc"},
                {"energy_full", "5e7"},
                {"power_now", ""},
                {"capacity", "12x"},
                {"present", "yes"}}}},
             0,
             0,
             255,
             kUnknown,
             kUnknown},
        Case{"NothingReadable", {{"BAT0", {{"type", "Battery"}}}}, 255, kBatteryFlagUnknown, 255, kUnknown, kUnknown},
        Case{"UsbMainsOnline",
             {{"ucsi-source-psy-USBC000:001", {{"type", "USB_C"}, {"online", "1"}}},
              {"BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "70"}}}},
             1,
             kBatteryHigh,
             70,
             kUnknown,
             kUnknown},
        Case{"UsbOfflineBeatsFullBattery",
             {{"usb", {{"type", "USB"}, {"online", "0"}}},
              {"BAT0", {{"type", "Battery"}, {"status", "Full"}, {"capacity", "100"}}}},
             0,
             kBatteryHigh,
             100,
             kUnknown,
             kUnknown},
        Case{"MainsWithoutOnlineFileUsesBatteryStatus",
             {{"AC", {{"type", "Mains"}}},
              {"BAT0", {{"type", "Battery"}, {"status", "Not charging"}, {"capacity", "50"}}}},
             1,
             0,
             50,
             kUnknown,
             kUnknown},
        Case{"UnknownStatusGivesUnknownLine",
             {{"BAT0", {{"type", "Battery"}, {"status", "Unknown"}, {"capacity", "50"}}}},
             255,
             0,
             50,
             kUnknown,
             kUnknown},
        Case{"CriticalIsAlsoLow",
             {{"BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "3"}}}},
             0,
             kBatteryLow | kBatteryCritical,
             3,
             kUnknown,
             kUnknown},
        Case{"FiveIsLowNotCritical",
             {{"BAT0", {{"type", "Battery"}, {"capacity", "5"}}}},
             255,
             kBatteryLow,
             5,
             kUnknown,
             kUnknown},
        Case{"ThirtyTwoIsLow",
             {{"BAT0", {{"type", "Battery"}, {"capacity", "32"}}}},
             255,
             kBatteryLow,
             32,
             kUnknown,
             kUnknown},
        Case{"ThirtyThreeIsMiddle",
             {{"BAT0", {{"type", "Battery"}, {"capacity", "33"}}}},
             255,
             0,
             33,
             kUnknown,
             kUnknown},
        Case{"SixtySixIsMiddle", {{"BAT0", {{"type", "Battery"}, {"capacity", "66"}}}}, 255, 0, 66, kUnknown, kUnknown},
        Case{"SixtySevenIsHigh",
             {{"BAT0", {{"type", "Battery"}, {"capacity", "67"}}}},
             255,
             kBatteryHigh,
             67,
             kUnknown,
             kUnknown},
        Case{"LowAndCharging",
             {{"BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "20"}}}},
             1,
             kBatteryLow | kBatteryCharging,
             20,
             kUnknown,
             kUnknown},
        Case{"DischargingBatteryOutweighsChargingOne",
             {{"BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "40"}}},
              {"BAT1", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "60"}}}},
             0,
             kBatteryCharging,
             50,
             kUnknown,
             kUnknown},
        Case{"RateZeroLeavesTimesUnknown",
             {{"BAT0",
               {{"type", "Battery"},
                {"status", "Discharging"},
                {"energy_now", "20000000"},
                {"energy_full", "40000000"},
                {"power_now", "0"}}}},
             0,
             0,
             50,
             kUnknown,
             kUnknown},
        Case{"NowAboveFullClampedTo100",
             {{"BAT0",
               {{"type", "Battery"}, {"status", "Full"}, {"energy_now", "41000000"}, {"energy_full", "40000000"}}}},
             1,
             kBatteryHigh,
             100,
             kUnknown,
             kUnknown},
        Case{"HugeNumbersDoNotOverflow",
             {{"BAT0",
               {{"type", "Battery"},
                {"status", "Discharging"},
                {"energy_now", "999999999999999999"},
                {"energy_full", "999999999999999999"},
                {"power_now", "1"}}},
              {"BAT1",
               {{"type", "Battery"},
                {"status", "Discharging"},
                {"charge_now", "999999999999999999"},
                {"charge_full", "999999999999999999"},
                {"current_now", "-999999999999999999"},
                {"voltage_min_design", "999999999999999999"}}}},
             0,
             kBatteryHigh,
             100,
             3600,
             3600},
        Case{"RoundsToNearest",
             {{"BAT0",
               {{"type", "Battery"},
                {"status", "Discharging"},
                {"energy_now", "1010"},
                {"energy_full", "2000"},
                {"power_now", "7"}}}},
             0,
             0,
             51,
             519428,
             1028571}),
    [](const ::testing::TestParamInfo<Case>& param_info) { return param_info.param.name; });

// A root that does not exist counts as a tree without supplies: success, on mains, no battery.
TEST(SysfsPowerSource, MissingRootMeansNoSupplies) {
  SysfsPowerSource source("/nonexistent/tavrel/power_supply");
  // Prefilled with values unlike the expected ones, so each field shows it was overwritten.
  SystemPowerStatus status{0, kBatteryHigh | kBatteryCharging, 86, 100, 200};
  ASSERT_TRUE(source.GetSystemPowerStatus(status));
  EXPECT_EQ(status.ACLineStatus, 1);
  EXPECT_EQ(status.BatteryFlag, kNoSystemBattery);
  EXPECT_EQ(status.BatteryLifePercent, 255);
  EXPECT_EQ(status.BatteryLifeTime, kUnknown);
}

TEST(SysfsPowerSource, UnreadableRootKeepsTheSnapshot) {
  // The path exists but is a file, so listing it fails.
  SysfsPowerSource source("/proc/self/stat");  // exists, but is no folder
  SystemPowerStatus status{1, kBatteryHigh | kBatteryCharging, 86, 100, 200};
  // Failure returns false and leaves every field as the caller passed it in.
  EXPECT_FALSE(source.GetSystemPowerStatus(status));
  EXPECT_EQ(status.ACLineStatus, 1);
  EXPECT_EQ(status.BatteryFlag, kBatteryHigh | kBatteryCharging);
  EXPECT_EQ(status.BatteryLifePercent, 86);
  EXPECT_EQ(status.BatteryLifeTime, 100u);
  EXPECT_EQ(status.BatteryFullLifeTime, 200u);
}

// The battery's capacity file replaced by other kinds of file: only a regular file of at most 4 KiB
// (or a link to one) is read; nothing else is waited on or read without end.
struct AttributeKindCase {
  // The case name, which becomes the test's name.
  const char* name;
  // Creates whatever stands at the battery's capacity path.
  std::function<void(const fs::path& file)> make;
  // Expected percent; 255 means the capacity file was not read.
  int percent;
};

void PrintTo(const AttributeKindCase& c, std::ostream* os) { *os << c.name; }

class AttributeKindTest : public ::testing::TestWithParam<AttributeKindCase> {};

TEST_P(AttributeKindTest, OnlyBoundedRegularFilesAreRead) {
  PowerTree tree;
  // No energy or charge files, so the percent can come only from the capacity file that the case
  // makes.
  tree.Add({"BAT0", {{"type", "Battery"}, {"status", "Discharging"}}});
  const fs::path battery = fs::path(tree.Root()) / "BAT0";
  GetParam().make(battery / "capacity");
  SysfsPowerSource source(tree.Root());
  SystemPowerStatus status;
  ASSERT_TRUE(source.GetSystemPowerStatus(status));
  EXPECT_EQ(status.BatteryLifePercent, GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AttributeKindTest,
    ::testing::Values(
        AttributeKindCase{"Regular", [](const fs::path& f) { std::ofstream(f) << "50\n"; }, 50},
        AttributeKindCase{"SymlinkToRegular",
                          [](const fs::path& f) {
                            // The symlink must point at an existing regular file for the read to
                            // reach "50".
                            std::ofstream(f.parent_path() / "real") << "50\n";
                            // The link replaces the capacity path itself, so the reader must
                            // follow it.
                            fs::create_symlink(f.parent_path() / "real", f);
                          },
                          50},
        AttributeKindCase{"FullPage", [](const fs::path& f) { std::ofstream(f) << "50" << std::string(4094, ' '); },
                          50},
        AttributeKindCase{"LargerThanAPage",
                          [](const fs::path& f) { std::ofstream(f) << "50" << std::string(4095, ' '); }, 255},
        AttributeKindCase{"Fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, 255},
        AttributeKindCase{"Folder", [](const fs::path& f) { fs::create_directory(f); }, 255},
        AttributeKindCase{"DevZero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, 255},
        AttributeKindCase{"DevNull", [](const fs::path& f) { fs::create_symlink("/dev/null", f); }, 255}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// An environment variable overrides the default root; once it is unset, the default under /sys
// comes back.
TEST(SysfsPowerSource, RootComesFromTheEnvironment) {
  ::setenv("TAVREL_POWER_SUPPLY_DIR", "/tmp/elsewhere", 1);
  // setenv with overwrite 1 replaces any value left over from another test.
  EXPECT_EQ(PowerSupplyDir(), "/tmp/elsewhere");
  ::unsetenv("TAVREL_POWER_SUPPLY_DIR");
  EXPECT_EQ(PowerSupplyDir(), "/sys/class/power_supply");
}

}  // namespace
}  // namespace tavrel::platform
