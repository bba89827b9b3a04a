/*
 * Drives ScriptHost against a fake power source and a fake clock. SetUp and each Update publish
 * the battery snapshot and the tick as read-only integers, and the tests read them back by
 * evaluating each name in kPublishedIntegers through the interpreter. Cycle runs the script and
 * returns its result string. LoadScriptSource is also checked for how it splits a file into lines.
 */
#include "app/script_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/power_source.h"
#include "tests/support/fake_clock.h"

namespace tavrel {
namespace {

// Hands out whatever snapshot the test last stored in next, and never fails.
class FakePower : public platform::PowerSource {
 public:
  platform::SystemPowerStatus next;
  bool GetSystemPowerStatus(platform::SystemPowerStatus& status) override {
    status = next;
    return true;
  }
};

// The published integers as the script sees them, read back through the interpreter.
std::vector<std::int64_t> Published(ScriptHost& host) {
  std::vector<std::int64_t> values;
  for (const PublishedInteger& published : kPublishedIntegers) {
    values.push_back(host.Interpreter().EvalInteger(std::string(published.name)));
  }
  return values;
}

// status reads from power, so a test sets power.next before SetUp or Update to choose the snapshot
// the host publishes.
struct HostFixture : ::testing::Test {
  FakePower power;
  testing::FakeClock clock;
  TBatteryStatus status{power};

  ScriptHost MakeHost(std::vector<std::string> source) { return ScriptHost(std::move(source), {}); }
};

TEST_F(HostFixture, PublishesValuesAtSetUpAndAfterEveryUpdate) {
  // No battery, line status and times unknown.
  power.next = {255, 128, 255, 0xFFFFFFFFu, 0xFFFFFFFFu};
  clock.tick = 0xFFFFFFF0u;
  ScriptHost host = MakeHost({});
  host.SetUp(status, clock);
  EXPECT_EQ(host.Interpreter().GetStrVar("result"), "");
  // The tick 0xFFFFFFF0 reads back as 4294967280 and the unknown times as 4294967295, so these
  // values keep their unsigned 32-bit range instead of turning negative.
  EXPECT_EQ(Published(host), (std::vector<std::int64_t>{10, 120, 4294967280, 255, 4294967295, 4294967295, 4294967295,
                                                        -1, 0, 0, 0, 0, -1, 0}));

  // Discharging at 3 %: low and critical; then unknown state, where every flag bit is set, with a time to full.
  power.next = {0, 2 | 4, 3, 600, 20000};
  clock.tick = 5;
  host.Update(status, clock);
  EXPECT_EQ(Published(host), (std::vector<std::int64_t>{10, 120, 5, 3, 600, 20000, 4294967295, 0, 0, -1, -1, 0, 0, 0}));
  power.next = {1, 255, 100, 0xFFFFFFFFu, 0xFFFFFFFFu, 1800};
  host.Update(status, clock);
  EXPECT_EQ(Published(host),
            (std::vector<std::int64_t>{10, 120, 5, 100, 4294967295, 4294967295, 1800, -1, -1, -1, -1, -1, -1, -1}));
}

TEST_F(HostFixture, ResultIsEmptiedBeforeEveryRunAndTheTickStaysFixedWithinARun) {
  ScriptHost host = MakeHost({"VAR t: Integer;", "BEGIN", "t := GetTickCont;", "Sleep(1);",
                              "result := result + IntToStr(GetTickCont - t) + ':' + IntToStr(GetTickCont);", "END."});
  host.SetUp(status, clock);
  clock.tick = 7;
  // The script reads the tick twice around a Sleep yet gets a difference of 0 and the value 7. The
  // second run gives "0:8" rather than "0:70:8", so result starts empty on each run.
  EXPECT_EQ(host.Cycle(status, clock), "0:7");
  clock.tick = 8;
  EXPECT_EQ(host.Cycle(status, clock), "0:8");
}

TEST_F(HostFixture, ScriptsCannotChangeOrRedeclareWhatIsPublished) {
  struct Case {
    std::vector<std::string> source;
    std::string message;
  } cases[] = {
      {{"SLifePer := 1;"}, "読取専用オブジェクトには代入できません[SLifePer]"},
      {{"tvver := 1;"}, "読取専用オブジェクトには代入できません[tvver]"},
      {{"VAR fgcharging: Integer;", "BEGIN END."}, "変数/定数名の重複定義[fgcharging]"},
      {{"VAR Result: String;", "BEGIN END."}, "変数/定数名の重複定義[Result]"},
      // Print is declared, but nothing serves it.
      {{"Print('x');"}, ""},
  };
  for (const Case& c : cases) {
    ScriptHost host = MakeHost(c.source);
    host.SetUp(status, clock);
    try {
      host.Cycle(status, clock);
      ADD_FAILURE() << "no error for " << c.source[0];
    } catch (const korvo::EScriptError& e) {
      // Each error's text is the interpreter's message with the offending name in brackets; the
      // Print call throws with an empty message.
      EXPECT_EQ(std::string(e.what()), c.message) << c.source[0];
    }
  }
}

TEST_F(HostFixture, PrintIsDeclaredWithItsPrototype) {
  ScriptHost host = MakeHost({});
  host.SetUp(status, clock);
  host.Cycle(status, clock);
  // Found by the lowercase name though declared as Print, with index 1 and a single String
  // parameter S.
  const korvo::TPrototype* print = host.Interpreter().ProcList().Lookup("print");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->Index, 1);
  ASSERT_EQ(print->Params.size(), 1u);
  EXPECT_EQ(print->Params[0].Name, "S");
  EXPECT_EQ(print->Params[0].Record.ParamType, korvo::vtString);
}

TEST(ScriptSource, LinesEndAtCrLfLoneCrOrLoneLfAndNulEndsTheText) {
  const std::string path = ::testing::TempDir() + "/script_source_test.krv";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const char bytes[] = "a\r\nb\rc\n\nd\0e";
  // sizeof bytes - 1 leaves out only the array's terminating NUL, so the embedded NUL and the e
  // after it reach the file.
  std::fwrite(bytes, 1, sizeof bytes - 1, f);
  std::fclose(f);
  // CR LF counts as one break, the doubled LF yields an empty line, and the text stops at the NUL,
  // dropping e.
  EXPECT_EQ(LoadScriptSource(path), (std::vector<std::string>{"a", "b", "c", "", "d"}));
  EXPECT_THROW(LoadScriptSource(path + ".missing"), std::exception);
}

}  // namespace
}  // namespace tavrel
