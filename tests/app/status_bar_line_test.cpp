/*
 * Checks how one battery snapshot becomes what a status bar is shown. Each case feeds a fixed
 * snapshot through TBatteryStatus. StatusClass, StatusPercentage and StatusTooltip must then agree
 * with it in both languages. JsonLine must carry exactly the same class, tooltip and percentage
 * beside the text it is given. PlainLine and JsonLine are also checked for turning any text into a
 * single output line.
 */
#include "app/status_bar_line.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "messages/messages.h"
#include "tests/case_names.h"

namespace tavrel {
namespace {

using messages::Language;
using platform::kBatteryCharging;
using platform::kBatteryCritical;
using platform::kBatteryFlagUnknown;
using platform::kBatteryHigh;
using platform::kBatteryLow;
using platform::kNoSystemBattery;
using platform::kUnknownLineStatus;
using platform::kUnknownPercent;
using platform::kUnknownTime;

// Returns the same snapshot on every call, so Refresh always sees the values the case was built
// with.
class FixedPowerSource : public platform::PowerSource {
 public:
  explicit FixedPowerSource(platform::SystemPowerStatus status) : status_(status) {}
  bool GetSystemPowerStatus(platform::SystemPowerStatus& status) override {
    status = status_;
    return true;
  }

 private:
  platform::SystemPowerStatus status_;
};

// One snapshot and what a status bar is told of it, in both languages.
struct Case {
  const char* name;
  // When readable is false, the class is unknown and the percentage null whatever the other fields
  // say, as the NotReadable case shows.
  bool readable;
  std::uint8_t ac, flag, percent;
  std::uint32_t life_time, charge_time;
  const char* status_class;
  int percentage;  // -1 for null
  const char* english;
  const char* original;
};

class StatusBarLineTest : public ::testing::TestWithParam<Case> {
 protected:
  // The tests switch the global message language, so it is put back to the default even when an
  // expectation fails midway.
  void TearDown() override { messages::SetMessageLanguage(Language::Original); }
};

TEST_P(StatusBarLineTest, ClassPercentageAndTooltipFollowTheSnapshot) {
  const Case& c = GetParam();
  // The fifth field stays unknown in every case; only the time left and the time to full vary.
  FixedPowerSource source({c.ac, c.flag, c.percent, c.life_time, kUnknownTime, c.charge_time});
  TBatteryStatus status(source);
  status.Refresh();
  EXPECT_EQ(StatusClass(status, c.readable), c.status_class);
  EXPECT_EQ(StatusPercentage(status, c.readable).value_or(-1), c.percentage);
  messages::SetMessageLanguage(Language::English);
  EXPECT_EQ(StatusTooltip(status, c.readable), c.english);
  messages::SetMessageLanguage(Language::Original);
  EXPECT_EQ(StatusTooltip(status, c.readable), c.original);

  // The JSON line carries the same, and nothing else.
  messages::SetMessageLanguage(Language::English);
  // The text goes in unchanged; only class, tooltip and percentage come from the snapshot.
  const std::string line = JsonLine("  - AC 87%", status, c.readable);
  ASSERT_EQ(line.back(), '\n');
  const nlohmann::json object = nlohmann::json::parse(line);
  // Exactly four keys: text, class, tooltip and percentage, the last one null where the case has
  // -1.
  EXPECT_EQ(object.size(), 4u);
  EXPECT_EQ(object["text"], "  - AC 87%");
  EXPECT_EQ(object["class"], c.status_class);
  EXPECT_EQ(object["tooltip"], c.english);
  if (c.percentage < 0) {
    EXPECT_TRUE(object["percentage"].is_null());
  } else {
    EXPECT_EQ(object["percentage"], c.percentage);
  }
}

// The tooltip splits seconds into hours and minutes: 1800 s is 0 h 30 min, 4500 s is 1 h 15 min,
// and 7260 s is 2 h 1 min. A time shows only when it fits the state: charging shows the time to
// full and discharging the time left. So the 5000 s left while charging, the 9000 s left on mains
// and the 3600 s to full while discharging never appear.
INSTANTIATE_TEST_SUITE_P(
    Snapshots, StatusBarLineTest,
    ::testing::Values(
        Case{"NoBattery", true, 1, kNoSystemBattery, kUnknownPercent, kUnknownTime, kUnknownTime, "no-battery", -1,
             "No battery", "バッテリーなし"},
        Case{"NoBatteryLineUnknown", true, kUnknownLineStatus, kNoSystemBattery, kUnknownPercent, kUnknownTime,
             kUnknownTime, "no-battery", -1, "No battery", "バッテリーなし"},
        // Every bit of an unknown flag is set, the no-battery and charging bits among them.
        Case{"FlagUnknown", true, 1, kBatteryFlagUnknown, kUnknownPercent, kUnknownTime, kUnknownTime, "unknown", -1,
             "Power state unknown", "電源の状態は不明です"},
        Case{"NotReadable", false, 1, kBatteryHigh, 90, kUnknownTime, kUnknownTime, "unknown", -1,
             "Power state unknown", "電源の状態は不明です"},
        Case{"LineUnknownNotCharging", true, kUnknownLineStatus, kBatteryHigh, 80, kUnknownTime, kUnknownTime,
             "unknown", -1, "Power state unknown", "電源の状態は不明です"},
        Case{"ChargingTimeToFull", true, 1, kBatteryCharging, 64, kUnknownTime, 1800, "charging", 64,
             "Charging (64%), 0 h 30 min until full", "充電中 (64%)、満充電まで0時間30分"},
        Case{"ChargingTimeUnknown", true, 1, kBatteryLow | kBatteryCharging, 20, 5000, kUnknownTime, "charging", 20,
             "Charging (20%)", "充電中 (20%)"},
        // Charging with the line unknown (sysfs told only the battery's status).
        Case{"ChargingLineUnknown", true, kUnknownLineStatus, kBatteryCharging, 50, kUnknownTime, 4500, "charging", 50,
             "Charging (50%), 1 h 15 min until full", "充電中 (50%)、満充電まで1時間15分"},
        Case{"CriticalOnBattery", true, 0, kBatteryLow | kBatteryCritical, 4, 600, kUnknownTime, "critical", 4,
             "On battery, critically low (4%), 0 h 10 min left", "バッテリー駆動、残りわずか (4%)、残り0時間10分"},
        // At 5 % the critical flag is off.
        Case{"DischargingAtFive", true, 0, kBatteryLow, 5, 7260, kUnknownTime, "discharging", 5,
             "On battery (5%), 2 h 1 min left", "バッテリー駆動 (5%)、残り2時間1分"},
        Case{"DischargingTimeUnknown", true, 0, 0, 45, kUnknownTime, 3600, "discharging", 45, "On battery (45%)",
             "バッテリー駆動 (45%)"},
        Case{"DischargingPercentUnknown", true, 0, 0, kUnknownPercent, kUnknownTime, kUnknownTime, "discharging", -1,
             "On battery", "バッテリー駆動"},
        // A critical battery that charges is charging; one on mains that does not is full.
        Case{"CriticalCharging", true, 1, kBatteryLow | kBatteryCritical | kBatteryCharging, 3, kUnknownTime,
             kUnknownTime, "charging", 3, "Charging (3%)", "充電中 (3%)"},
        Case{"FullOnMains", true, 1, kBatteryHigh, 100, 9000, kUnknownTime, "full", 100,
             "On mains power, not charging (100%)", "AC電源、充電していません (100%)"},
        Case{"MainsNotChargingCritical", true, 1, kBatteryLow | kBatteryCritical, 2, kUnknownTime, kUnknownTime, "full",
             2, "On mains power, not charging (2%)", "AC電源、充電していません (2%)"}),
    tavrel::test_names::ByName());

TEST(StatusBarLine, PlainLineIsOneLineWhateverTheText) {
  EXPECT_EQ(PlainLine("  - AC 87% Charging"), "  - AC 87% Charging\n");
  EXPECT_EQ(PlainLine(""), "\n");
  // LF, CR, tab, ESC and DEL each become one space, so the CR LF pair leaves two spaces and the
  // escape sequence keeps its printable rest; the newline is added only at the end.
  EXPECT_EQ(PlainLine("a\nb\r\nc\td\x1b[1me\x7f"), "a b  c d [1me \n");
  // Bytes above ASCII pass as they are: the locale's text.
  EXPECT_EQ(PlainLine("\xE2\x9A\xA1"
                      "64%\xFF"),
            "\xE2\x9A\xA1"
            "64%\xFF\n");
}

TEST(StatusBarLine, JsonLineEscapesControlsAndReplacesBytesThatAreNoUtf8) {
  FixedPowerSource source({1, kNoSystemBattery, kUnknownPercent, kUnknownTime, kUnknownTime, kUnknownTime});
  TBatteryStatus status(source);
  status.Refresh();
  const std::string line = JsonLine("a\nb\"c\\\x01\xE2\x9A\xA1\xFF", status, true);
  // Control bytes in the text are escaped, so the only raw newline is the line's last byte.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  // Parsing gives the text back with its escapes undone, but the lone 0xFF, which is no valid
  // UTF-8, comes back as the three bytes of the replacement character.
  EXPECT_EQ(nlohmann::json::parse(line)["text"], "a\nb\"c\\\x01\xE2\x9A\xA1\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tavrel
