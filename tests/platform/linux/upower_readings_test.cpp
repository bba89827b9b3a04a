// UPower's figures mapped onto the snapshot by the rules of the sysfs reading.
#include "platform/linux/upower_readings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/platform/power_status_printer.h"

namespace tavrel::platform {
namespace {

// Value the snapshot uses for a time it does not know; it is also the default of every time field
// in Case, so a case names only the times it expects to be known.
constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
constexpr std::uint32_t kLinePower = 1, kUps = 3;  // device types other than a battery
// Quiet NaN, fed to percentage and energy_full to check that a non-number counts as missing rather
// than being rounded or clamped.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A battery present on the display device, in the given state and charge.
UPowerReadings Battery(std::uint32_t state, double percentage) {
  return {.type = kUPowerTypeBattery, .state = state, .is_present = true, .percentage = percentage};
}

// Takes the readings by value, lets change edit that copy in place and returns it, so one
// Battery(...) base can be tweaked inline for each case.
UPowerReadings With(UPowerReadings r, auto change) {
  change(r);
  return r;
}

// One row of the table: the readings fed in and the snapshot expected back, with ac, flag and
// percent in the order Expected() hands them to SystemPowerStatus.
struct Case {
  std::string name;
  UPowerReadings readings;
  std::uint8_t ac, flag, percent;
  std::uint32_t life = kUnknown, full_life = kUnknown, to_full = kUnknown;

  SystemPowerStatus Expected() const { return {ac, flag, percent, life, full_life, to_full}; }
};

// Makes gtest print only the case name, not a byte dump, when a case fails.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class UPowerMappingTest : public ::testing::TestWithParam<Case> {};

TEST_P(UPowerMappingTest, MapsLikeSysfs) {
  const Case& c = GetParam();
  // Compares the whole snapshot, so every field a case does not set must still come out as
  // expected, mostly 255 or kUnknown.
  EXPECT_EQ(MapUPowerReadings(c.readings), c.Expected());
}

// The last lambda names each test after Case::name, so names must stay unique and be valid gtest
// identifiers; a 255 in ac or percent means unknown.
INSTANTIATE_TEST_SUITE_P(
    Readings, UPowerMappingTest,
    ::testing::Values(
        // No battery: line status from OnBattery, else mains; percent and times unknown.
        Case{"NothingReported", {}, 1, kNoSystemBattery, 255},
        Case{"NoDisplayDeviceOnMains", {.on_battery = false}, 1, kNoSystemBattery, 255},
        Case{"NoDisplayDeviceOnBattery", {.on_battery = true}, 0, kNoSystemBattery, 255},
        Case{"BatteryNotPresent", With(Battery(kUPowerStateDischarging, 50), [](auto& r) { r.is_present = false; }), 1,
             kNoSystemBattery, 255},
        Case{"LinePowerDevice", With(Battery(kUPowerStateCharging, 50), [](auto& r) { r.type = kLinePower; }), 1,
             kNoSystemBattery, 255},
        Case{"UpsDevice",
             With(Battery(kUPowerStateDischarging, 50),
                  [](auto& r) {
                    // A UPS is not taken as the system battery even when present; only OnBattery
                    // decides the line status, here 0.
                    r.type = kUps;
                    r.on_battery = true;
                  }),
             0, kNoSystemBattery, 255},
        Case{"TypeMissing", With(Battery(kUPowerStateCharging, 50), [](auto& r) { r.type.reset(); }), 1,
             kNoSystemBattery, 255},
        Case{"PresenceMissingCountsAsPresent",
             With(Battery(kUPowerStateCharging, 50), [](auto& r) { r.is_present.reset(); }), 1, kBatteryCharging, 50},
        // A battery: percent rounded to nearest, the flag's bits cumulative.
        Case{"Discharging",
             With(Battery(kUPowerStateDischarging, 45.4),
                  [](auto& r) {
                    // Life is time_to_empty as given, 5400 s; full life is energy_full /
                    // energy_rate = 50 / 12.5 = 4 h = 14400 s; 45.4 rounds to 45, neither low nor
                    // high, so the flag is 0.
                    r.on_battery = true;
                    r.energy_full = 50.0;
                    r.energy_rate = 12.5;
                    r.time_to_empty = 5400;
                    r.time_to_full = 0;
                  }),
             0, 0, 45, 5400, 14400},
        Case{"Charging",
             With(Battery(kUPowerStateCharging, 86.5),
                  [](auto& r) {
                    // Only time_to_full, 1800 s, is carried: 50 / 10 would give 18000 s, but full
                    // life stays unknown outside discharging; 86.5 rounds up to 87, which adds
                    // kBatteryHigh to kBatteryCharging.
                    r.on_battery = false;
                    r.energy_full = 50.0;
                    r.energy_rate = 10.0;
                    r.time_to_empty = 0;
                    r.time_to_full = 1800;
                  }),
             1, kBatteryHigh | kBatteryCharging, 87, kUnknown, kUnknown, 1800},
        Case{"FullyCharged", With(Battery(kUPowerStateFullyCharged, 100), [](auto& r) { r.on_battery = false; }), 1,
             kBatteryHigh, 100},
        Case{"CriticalIsAlsoLow", With(Battery(kUPowerStateDischarging, 3), [](auto& r) { r.on_battery = true; }), 0,
             kBatteryLow | kBatteryCritical, 3},
        Case{"ThirtyTwoPointFourIsLow", Battery(kUPowerStateDischarging, 32.4), 0, kBatteryLow, 32},
        Case{"SixtySixPointSixIsHigh", Battery(kUPowerStateDischarging, 66.6), 0, kBatteryHigh, 67},
        Case{"PercentageAbove100Clamped", Battery(kUPowerStateFullyCharged, 150), 1, kBatteryHigh, 100},
        Case{"NegativePercentageClamped", Battery(kUPowerStateDischarging, -3), 0, kBatteryLow | kBatteryCritical, 0},
        Case{"PercentageNotANumber", Battery(kUPowerStateDischarging, kNaN), 0, 0, 255},
        Case{"PercentageMissingStateKnown",
             With(Battery(kUPowerStateCharging, 0), [](auto& r) { r.percentage.reset(); }), 1, kBatteryCharging, 255},
        Case{"NeitherPercentageNorState",
             With(Battery(kUPowerStateCharging, 0),
                  [](auto& r) {
                    // With neither value there is nothing to base the line status or the flag on,
                    // so ac is 255 and the flag is kBatteryFlagUnknown rather than 0.
                    r.percentage.reset();
                    r.state.reset();
                  }),
             255, kBatteryFlagUnknown, 255},
        // Without OnBattery the state says what sysfs's battery status says.
        Case{"UnknownStateUnknownLine", Battery(kUPowerStateUnknown, 50), 255, 0, 50},
        Case{"PendingChargeIsOnMains", Battery(kUPowerStatePendingCharge, 80), 1, kBatteryHigh, 80},
        Case{"PendingDischargeUnknownLine", Battery(kUPowerStatePendingDischarge, 80), 255, kBatteryHigh, 80},
        Case{"EmptyUnknownLine", Battery(kUPowerStateEmpty, 0), 255, kBatteryLow | kBatteryCritical, 0},
        Case{"OnBatteryOutweighsTheState",
             With(Battery(kUPowerStateCharging, 50), [](auto& r) { r.on_battery = true; }), 0, kBatteryCharging, 50},
        // Times only in the state they belong to, and only when UPower knows them.
        Case{"TimeToEmptyWhileChargingIgnored",
             With(Battery(kUPowerStateCharging, 50),
                  [](auto& r) {
                    // Both the 600 s time to empty and the 5 h full life from 50 / 10 are dropped,
                    // because the state is charging.
                    r.time_to_empty = 600;
                    r.energy_full = 50.0;
                    r.energy_rate = 10.0;
                  }),
             1, kBatteryCharging, 50},
        Case{"TimeToFullWhileDischargingIgnored",
             With(Battery(kUPowerStateDischarging, 50), [](auto& r) { r.time_to_full = 600; }), 0, 0, 50},
        Case{"ZeroTimesAndRateUnknown",
             With(Battery(kUPowerStateDischarging, 50),
                  [](auto& r) {
                    // A zero time and a zero rate both mean UPower does not know; dividing by a
                    // zero rate must not produce a time.
                    r.time_to_empty = 0;
                    r.energy_full = 50.0;
                    r.energy_rate = 0.0;
                  }),
             0, 0, 50},
        Case{"NegativeTimesUnknown",
             With(Battery(kUPowerStateDischarging, 50),
                  [](auto& r) {
                    // Negative figures are unknown: neither -5 s nor -1 / 10 may turn into a time.
                    r.time_to_empty = -5;
                    r.energy_full = -1.0;
                    r.energy_rate = 10.0;
                  }),
             0, 0, 50},
        Case{"HugeTimesUnknown",
             With(Battery(kUPowerStateDischarging, 50),
                  [](auto& r) {
                    // 4294967295 equals kUnknown, and 1e300 / 1e-300 is far beyond 32 bits of
                    // seconds, so both read as unknown; the next case shows 4294967294 kept as a
                    // real time.
                    r.time_to_empty = 4294967295;
                    r.energy_full = 1e300;
                    r.energy_rate = 1e-300;
                  }),
             0, 0, 50},
        Case{"LargestKnownTime",
             With(Battery(kUPowerStateDischarging, 50), [](auto& r) { r.time_to_empty = 4294967294; }), 0, 0, 50,
             4294967294},
        Case{"EnergyNotANumber",
             With(Battery(kUPowerStateDischarging, 50),
                  [](auto& r) {
                    // A NaN energy spoils only the full life; time_to_empty is independent and
                    // still passes through as 60.
                    r.energy_full = kNaN;
                    r.energy_rate = 10.0;
                    r.time_to_empty = 60;
                  }),
             0, 0, 50, 60},
        Case{"FullLifeTimeTruncated",
             With(Battery(kUPowerStateDischarging, 50),
                  [](auto& r) {
                    // 2 / 7 h = 0.2857 h = 1028.57 s, truncated rather than rounded to 1028; with
                    // no time_to_empty given, life stays unknown.
                    r.energy_full = 2.0;
                    r.energy_rate = 7.0;
                  }),
             0, 0, 50, kUnknown, 1028}),
    [](const ::testing::TestParamInfo<Case>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace tavrel::platform
