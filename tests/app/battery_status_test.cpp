/*
 * Checks that TBatteryStatus copies a power source's reading, answers each flag question and feeds
 * DefaultCaptionText, using a fake source whose answer or failure the test sets. The parameterized
 * rows run one Refresh each, a separate test covers the state before any Refresh and after a
 * failed one, and a last test maps flag words through FlagValue to 0 and -1.
 */
#include "app/battery_status.h"

#include <gtest/gtest.h>

#include "app/default_caption.h"
#include "messages/messages.h"
#include "tests/case_names.h"

namespace tavrel {
namespace {

using platform::kBatteryCharging;
using platform::kBatteryCritical;
using platform::kBatteryFlagUnknown;
using platform::kBatteryHigh;
using platform::kBatteryLow;
using platform::kNoSystemBattery;

// Hands out next on every call, or fails without touching status when fail is set.
class FakePowerSource : public platform::PowerSource {
 public:
  bool GetSystemPowerStatus(platform::SystemPowerStatus& status) override {
    if (fail) return false;
    status = next;
    return true;
  }
  platform::SystemPowerStatus next;
  bool fail = false;
};

// One row: the raw line, flag and percent bytes, then the six expected flag answers and the
// expected caption.
struct Case {
  std::uint8_t ac, flag, percent;
  bool high, low, critical, charging, no_battery, unknown;
  std::string text;
};

// Lets a failing row print as its raw inputs.
void PrintTo(const Case& c, std::ostream* os) {
  *os << "ac " << int(c.ac) << " flag " << int(c.flag) << " percent " << int(c.percent);
}

class BatteryStatusTest : public ::testing::TestWithParam<Case> {};

TEST_P(BatteryStatusTest, CopiesFieldsSplitsFlagsAndFormats) {
  const Case& c = GetParam();
  FakePowerSource source;
  source.next = {c.ac, c.flag, c.percent, 4294967295u, 4294967295u};
  TBatteryStatus status(source);
  ASSERT_TRUE(status.Refresh());
  EXPECT_EQ(status.ACLineStatus(), c.ac);
  EXPECT_EQ(status.LifePercent(), c.percent);
  EXPECT_EQ(status.LifeTime(), 4294967295u);
  EXPECT_EQ(status.FullLifeTime(), 4294967295u);
  EXPECT_EQ(status.ChargeTime(), 4294967295u);
  // The answers rest on the flag byte alone: in the first row kBatteryFlagUnknown makes all six
  // true, while kNoSystemBattery makes only NoBattery true.
  EXPECT_EQ(status.High(), c.high);
  EXPECT_EQ(status.Low(), c.low);
  EXPECT_EQ(status.Critical(), c.critical);
  EXPECT_EQ(status.Charging(), c.charging);
  EXPECT_EQ(status.NoBattery(), c.no_battery);
  EXPECT_EQ(status.Unknown(), c.unknown);
  // AC appears only for line status 1 (255 reads as DC), the percent is printed as given, even
  // 255, and "Charging" is added when Charging() is true.
  EXPECT_EQ(DefaultCaptionText(status), c.text);
  // The caption is the program's exact output, whatever language its messages speak.
  messages::SetMessageLanguage(messages::Language::English);
  EXPECT_EQ(DefaultCaptionText(status), c.text);
  // Restores the language so that later tests run with the original messages.
  messages::SetMessageLanguage(messages::Language::Original);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, BatteryStatusTest,
    ::testing::Values(Case{1, kBatteryFlagUnknown, 255, true, true, true, true, true, true, "  - AC 255% Charging"},
                      Case{0, 0, 45, false, false, false, false, false, false, "  - DC 45%"},
                      Case{1, kBatteryHigh | kBatteryCharging, 87, true, false, false, true, false, false,
                           "  - AC 87% Charging"},
                      Case{255, kBatteryHigh, 100, true, false, false, false, false, false, "  - DC 100%"},
                      Case{0, kBatteryLow | kBatteryCritical, 0, false, true, true, false, false, false, "  - DC 0%"},
                      Case{1, kNoSystemBattery, 255, false, false, false, false, true, false, "  - AC 255%"}),
    tavrel::test_names::ByRowAnd<&Case::text>());

// Before any Refresh every reading is zero and the caption is the DC 0% one; a failed Refresh
// returns false and leaves the last good reading in place.
TEST(BatteryStatus, StartsEmptyAndKeepsValuesWhenTheSourceFails) {
  FakePowerSource source;
  TBatteryStatus status(source);
  EXPECT_EQ(status.ACLineStatus(), 0);
  EXPECT_EQ(status.LifeTime(), 0u);
  EXPECT_EQ(status.ChargeTime(), 0u);
  EXPECT_FALSE(status.Unknown());
  EXPECT_EQ(DefaultCaptionText(status), "  - DC 0%");

  source.next = {1, kBatteryHigh | kBatteryCharging, 87, 1234, 5678, 910};
  ASSERT_TRUE(status.Refresh());
  source.fail = true;
  EXPECT_FALSE(status.Refresh());
  EXPECT_EQ(status.LifeTime(), 1234u);
  EXPECT_EQ(status.FullLifeTime(), 5678u);
  EXPECT_EQ(status.ChargeTime(), 910u);
  EXPECT_EQ(DefaultCaptionText(status), "  - AC 87% Charging");
}

TEST(BatteryStatus, FlagValueIsMinusOneForAnyNonZero) {
  EXPECT_EQ(FlagValue(0), 0);
  EXPECT_EQ(FlagValue(1), -1);
  EXPECT_EQ(FlagValue(255), -1);
  EXPECT_EQ(FlagValue(4294967295u), -1);
}

}  // namespace
}  // namespace tavrel
