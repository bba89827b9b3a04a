// Power records copied from the system call (through a stand-in for it), and the character-length
// rule of each ANSI code page checked against the system's own lead-byte table.
#include <gtest/gtest.h>

#include "platform/win32/code_page.h"
#include "platform/win32/win32_power_source.h"
#include "tests/platform/power_status_printer.h"

namespace tavrel::platform {
namespace {

SYSTEM_POWER_STATUS g_reported{};
BOOL g_succeeds = TRUE;

BOOL WINAPI FakeGetSystemPowerStatus(LPSYSTEM_POWER_STATUS status) {
  if (!g_succeeds) return FALSE;
  *status = g_reported;
  return TRUE;
}

struct PowerCase {
  BYTE ac_line;
  BYTE flag;
  BYTE percent;
  DWORD life_time;
  DWORD full_life_time;
};

TEST(Win32PowerSource, CopiesEveryFieldUnchanged) {
  const PowerCase cases[] = {
      {1, 8, 87, 0xFFFFFFFF, 0xFFFFFFFF},       // charging on mains
      {0, 0, 45, 5400, 12000},                  // on battery
      {1, 128, 255, 0xFFFFFFFF, 0xFFFFFFFF},    // no battery
      {255, 255, 255, 0xFFFFFFFF, 0xFFFFFFFF},  // nothing known
      {0, 6, 3, 60, 7200},                      // low and critical
  };
  Win32PowerSource source(&FakeGetSystemPowerStatus);
  for (const PowerCase& c : cases) {
    g_succeeds = TRUE;
    g_reported = SYSTEM_POWER_STATUS{};
    g_reported.ACLineStatus = c.ac_line;
    g_reported.BatteryFlag = c.flag;
    g_reported.BatteryLifePercent = c.percent;
    g_reported.BatteryLifeTime = c.life_time;
    g_reported.BatteryFullLifeTime = c.full_life_time;
    SystemPowerStatus status;
    status.BatteryTimeToFull = 60;  // what an earlier source may have left in a reused record
    ASSERT_TRUE(source.GetSystemPowerStatus(status));
    // The system call has no time to full.
    EXPECT_EQ(status, (SystemPowerStatus{c.ac_line, c.flag, c.percent, c.life_time, c.full_life_time, 0xFFFFFFFF}));
  }
}

TEST(Win32PowerSource, FailedCallLeavesTheStatusAlone) {
  Win32PowerSource source(&FakeGetSystemPowerStatus);
  g_succeeds = FALSE;
  SystemPowerStatus status;
  status.BatteryLifePercent = 77;
  EXPECT_FALSE(source.GetSystemPowerStatus(status));
  EXPECT_EQ(status.BatteryLifePercent, 77);
}

TEST(Win32PowerSource, TheSystemAnswers) {
  Win32PowerSource source;
  SystemPowerStatus status;
  EXPECT_TRUE(source.GetSystemPowerStatus(status));
}

TEST(Win32CodePage, CharacterLengthsFollowTheSystemLeadBytes) {
  for (UINT code_page : {932u, 936u, 949u, 950u, 1252u, 1251u, 874u}) {
    const CodePage rule = CodePageFromAnsiCodePage(code_page);
    for (int byte = 0; byte < 256; ++byte) {
      const bool lead = ::IsDBCSLeadByteEx(code_page, static_cast<BYTE>(byte)) != FALSE;
      EXPECT_EQ(CharLength(rule, static_cast<unsigned char>(byte)), lead ? 2u : 1u)
          << "code page " << code_page << ", byte " << byte;
    }
  }
}

TEST(Win32CodePage, NamedCodePages) {
  EXPECT_EQ(CodePageFromAnsiCodePage(932), CodePage::ShiftJis);
  EXPECT_EQ(CodePageFromAnsiCodePage(65001), CodePage::Utf8);
  EXPECT_EQ(CodePageFromAnsiCodePage(1252), CodePage::SingleByte);
  EXPECT_EQ(CodePageFromAnsiCodePage(936), CodePage::DoubleByte);
}

}  // namespace
}  // namespace tavrel::platform
