// The window operations and the message pump against real windows (under an X server for Wine).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/win32/win32_desktop.h"
#include "tests/platform/win32/win32_test_support.h"

namespace tavrel::platform {
namespace {

using testing::WindowThread;

WindowHandle Handle(HWND window) { return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window)); }

TEST(Win32Desktop, TitlesReadAndWrittenThroughTheWindowCalls) {
  WindowThread windows;
  Win32Desktop desktop;
  HWND editor = windows.Create("Editor");
  EXPECT_EQ(desktop.GetWindowText(Handle(editor)), "Editor");

  // Long titles, an empty one, and bytes above 0x7F that the ANSI code page carries both ways.
  const std::string titles[] = {"Editor  - AC 87% Charging", "", std::string(600, 'x'), "\x82\xa0 \x83\x41", "Editor"};
  for (const std::string& title : titles) {
    desktop.SetWindowText(Handle(editor), title);
    EXPECT_EQ(desktop.GetWindowText(Handle(editor)), title);
    EXPECT_EQ(testing::TitleOf(editor), title.substr(0, 1023));
  }
}

// A title outside the ANSI code page: spliced through the ANSI side, it still comes back whole.
TEST(Win32Desktop, RestoreGivesBackTheWideTitleAndTheRecordGoes) {
  WindowThread windows;
  Win32Desktop desktop;
  const std::wstring own = L"Editor \u0416\u2713";
  HWND editor = windows.CreateUnicode(own);
  const std::string ansi = desktop.GetWindowText(Handle(editor));
  desktop.SetSplicedWindowText(Handle(editor), ansi, "  - AC 87%", "");
  EXPECT_EQ(desktop.GetWindowText(Handle(editor)), ansi + "  - AC 87%");
  EXPECT_NE(::GetPropW(editor, L"TavrelTitleRecord.Hash"), nullptr);
  desktop.SetWindowText(Handle(editor), ansi);
  wchar_t title[64] = {};
  ::GetWindowTextW(editor, title, 64);
  EXPECT_EQ(std::wstring(title), own);
  EXPECT_EQ(::GetPropW(editor, L"TavrelTitleRecord.Hash"), nullptr);
}

// A desktop that ended without restoring (as a crash would), then a new one.
TEST(Win32Desktop, ANewCopyRepairsTitlesStillHoldingTheTextOfAnEndedOne) {
  WindowThread windows;
  HWND untouched = windows.Create("Editor");
  HWND retitled = windows.Create("Mail");
  HWND foreign = windows.Create("Notes  - AC 87%");
  {
    Win32Desktop ended;
    ended.SetSplicedWindowText(Handle(untouched), "Editor", "  - AC 87%", " [2]");
    ended.SetSplicedWindowText(Handle(retitled), "Mail", "  - AC 87%", "");
  }
  ::SetWindowTextA(retitled, "Mail (3)  - AC 87%");
  // Not a record of ours: only removed.
  ::SetPropW(foreign, L"TavrelTitleRecord.Prefix", reinterpret_cast<HANDLE>(std::uintptr_t{5}));
  Win32Desktop next;
  next.RepairTitles();
  EXPECT_EQ(testing::TitleOf(untouched), "Editor [2]");
  EXPECT_EQ(testing::TitleOf(retitled), "Mail (3)  - AC 87%");
  EXPECT_EQ(testing::TitleOf(foreign), "Notes  - AC 87%");
  for (HWND window : {untouched, retitled, foreign}) {
    EXPECT_EQ(::GetPropW(window, L"TavrelTitleRecord.Prefix"), nullptr);
    EXPECT_EQ(::GetPropW(window, L"TavrelTitleRecord.Hash"), nullptr);
  }
}

TEST(Win32Desktop, VisibilityAndAWindowThatHasGone) {
  WindowThread windows;
  Win32Desktop desktop;
  HWND shown = windows.Create("Shown");
  HWND hidden = windows.Create("Hidden", false);
  EXPECT_TRUE(desktop.IsWindowVisible(Handle(shown)));
  EXPECT_FALSE(desktop.IsWindowVisible(Handle(hidden)));
  EXPECT_FALSE(desktop.IsWindowVisible(kNoWindow));
  EXPECT_EQ(desktop.GetWindowText(kNoWindow), "");

  windows.Destroy(shown);
  // Closed between two calls: plain answers, nothing thrown, nothing written anywhere.
  EXPECT_FALSE(desktop.IsWindowVisible(Handle(shown)));
  EXPECT_EQ(desktop.GetWindowText(Handle(shown)), "");
  desktop.SetWindowText(Handle(shown), "Editor  - AC 87%");
  desktop.SetWindowText(kNoWindow, "Editor  - AC 87%");
  desktop.SetSplicedWindowText(Handle(shown), "Editor", "  - AC 87%", "");
  EXPECT_EQ(desktop.GetWindowText(Handle(hidden)), "Hidden");
}

TEST(Win32Desktop, ForegroundFollowsActivation) {
  WindowThread windows;
  Win32Desktop desktop;
  HWND first = windows.Create("First");
  HWND second = windows.Create("Second");
  windows.Activate(first);
  EXPECT_TRUE(testing::WaitUntil([&] { return desktop.GetForegroundWindow() == Handle(first); }));
  windows.Activate(second);
  EXPECT_TRUE(testing::WaitUntil([&] { return desktop.GetForegroundWindow() == Handle(second); }));
}

// A window of the calling thread that counts the messages dispatched to it.
int g_dispatched = 0;
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_APP + 7) ++g_dispatched;
  return ::DefWindowProcA(window, message, wparam, lparam);
}

TEST(Win32Desktop, ProcessMessagesDispatchesWhatIsQueued) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = &CountingProc;
  window_class.hInstance = ::GetModuleHandleA(nullptr);
  window_class.lpszClassName = "TavrelCountingWindow";
  ::RegisterClassA(&window_class);
  HWND window = ::CreateWindowExA(0, "TavrelCountingWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  window_class.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  Win32Desktop desktop;
  g_dispatched = 0;
  for (int i = 0; i < 3; ++i) ::PostMessageA(window, WM_APP + 7, 0, 0);
  desktop.ProcessMessages();
  EXPECT_EQ(g_dispatched, 3);
  desktop.ProcessMessages();  // nothing queued: returns at once
  EXPECT_EQ(g_dispatched, 3);
  ::DestroyWindow(window);
}

}  // namespace
}  // namespace tavrel::platform
