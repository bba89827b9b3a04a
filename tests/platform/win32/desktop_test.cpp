// The window operations and the message pump against real windows (under an X server for Wine).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "caption/title_overlay.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_clock.h"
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

// Titles outside the ANSI code page, spliced by the caption overlay through the ANSI side: every
// character of the window's own stays while our text is in the title, where the window puts its own
// text around ours, and after our text has gone.
TEST(Win32Desktop, WideTitlesKeepEveryCharacterWhileSplicedAndAfter) {
  WindowThread windows;
  Win32Desktop desktop;
  Win32Clock clock;
  const std::wstring own = L"\u65e5\u672c\u8a9e \U0001F600 Editor";
  HWND editor = windows.CreateUnicode(L"Editor");
  ASSERT_TRUE(::SetWindowTextW(editor, own.c_str()));
  windows.Activate(editor);
  ASSERT_TRUE(testing::WaitUntil([&] { return desktop.GetForegroundWindow() == Handle(editor); }));
  {
    caption::TAdtitle overlay(desktop, clock, {});
    overlay.SetText("  - AC 87%");
    EXPECT_EQ(testing::WideTitleOf(editor), own + L"  - AC 87%");
    EXPECT_NE(::GetPropW(editor, L"TavrelTitleRecord.Hash"), nullptr);
    // Refreshing a title that still holds what we wrote writes nothing and changes nothing.
    overlay.Refresh();
    EXPECT_EQ(testing::WideTitleOf(editor), own + L"  - AC 87%");

    // The window retitles itself with characters of its own before and after ours.
    ASSERT_TRUE(::SetWindowTextW(editor, L"\u2605 \u65e5\u672c\u8a9e  - AC 87% \U0001F600"));
    overlay.SetText("  - DC 50%");
    EXPECT_EQ(testing::WideTitleOf(editor), L"\u2605 \u65e5\u672c\u8a9e  - DC 50% \U0001F600");
  }
  // Our text taken out, the window's own parts on both sides of it stay whole.
  EXPECT_EQ(testing::WideTitleOf(editor), L"\u2605 \u65e5\u672c\u8a9e \U0001F600");
  EXPECT_EQ(::GetPropW(editor, L"TavrelTitleRecord.Hash"), nullptr);
}

// A program that stops reading its queue (in another process, as programs are to us): its title still
// reads at once, a write waits a bounded time and then is not tried again until the window answers.
TEST(Win32Desktop, AWindowThatStopsAnsweringHoldsAWriteOnlyBriefly) {
  testing::HungWindowProcess hung(TAVREL_HUNG_WINDOW);
  ASSERT_NE(hung.Window(), nullptr);
  const WindowHandle wnd = Handle(hung.Window());
  Win32Desktop desktop;
  const std::string own = desktop.GetWindowText(wnd);
  hung.Hang();

  using Clock = std::chrono::steady_clock;
  const auto in_ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  auto start = Clock::now();
  EXPECT_EQ(desktop.GetWindowText(wnd), own);
  const auto read = Clock::now() - start;
  start = Clock::now();
  desktop.SetSplicedWindowText(wnd, own, "  - AC 87%", "");
  const auto first_write = Clock::now() - start;
  start = Clock::now();
  desktop.SetWindowText(wnd, own);
  const auto second_write = Clock::now() - start;
  std::printf("hung window: read %lld ms, first write %lld ms, next write %lld ms\n",
              static_cast<long long>(in_ms(read)), static_cast<long long>(in_ms(first_write)),
              static_cast<long long>(in_ms(second_write)));
  // Generous bounds: what matters is that none of them waits for the program.
  EXPECT_LT(read, std::chrono::milliseconds(500));
  EXPECT_LT(first_write, std::chrono::milliseconds(1000));
  EXPECT_LT(second_write, std::chrono::milliseconds(kTitleWriteWaitMs / 2));
  EXPECT_EQ(testing::WideTitleOf(hung.Window()), testing::kHungTitle);

  // Once it answers again (its answer comes in with our messages), it gets its writes again.
  hung.Wake();
  const std::wstring spliced = std::wstring(testing::kHungTitle) + L"  - DC 50%";
  EXPECT_TRUE(testing::WaitUntil([&] {
    desktop.ProcessMessages();
    desktop.SetSplicedWindowText(wnd, own, "  - DC 50%", "");
    return testing::WideTitleOf(hung.Window()) == spliced;
  })) << testing::TitleOf(hung.Window());
  desktop.SetWindowText(wnd, own);
  EXPECT_EQ(testing::WideTitleOf(hung.Window()), testing::kHungTitle);
}

// A program that takes its title slowly (hung_window.cpp: its WM_SETTEXT sleeps 500 ms, longer than a
// write waits, then takes the text), in another process as programs are to us, while the user switches
// away and back. Each write is in doubt until the window answers: the text it takes after the user has
// left it comes out again, and when the user comes back it is never taken for part of the window's own
// title.
TEST(Win32Desktop, ATitleTakenLateIsNeitherLeftInABackgroundWindowNorSplicedTwice) {
  testing::TempFolder folder;
  const std::filesystem::path log = folder.Path() / "titles.txt";
  WindowThread windows;
  HWND other = windows.Create("Other");
  testing::HungWindowProcess slow_process(TAVREL_HUNG_WINDOW, log);
  HWND slow = slow_process.Window();
  ASSERT_NE(slow, nullptr);
  const auto activate = [&](HWND window) {
    if (window == other) windows.Activate(window);
    ::SetForegroundWindow(window);
    return testing::WaitUntil([&] { return ::GetForegroundWindow() == window; });
  };
  const std::string text = "  - AC 87%";
  const std::wstring own = testing::kHungTitle;
  const std::wstring spliced = own + L"  - AC 87%";
  ASSERT_TRUE(activate(slow));
  {
    Win32Desktop desktop;
    Win32Clock clock;
    caption::TAdtitle overlay(desktop, clock, {});
    const auto refresh_until = [&](const std::function<bool()>& settled) {
      return testing::WaitUntil(
          [&] {
            desktop.ProcessMessages();
            overlay.Refresh();
            return settled();
          },
          std::chrono::seconds(5));
    };
    // The write gives up while the window still sleeps; the user switches away meanwhile.
    overlay.SetText(text);
    ASSERT_TRUE(activate(other));
    overlay.Refresh();
    EXPECT_EQ(testing::TitleOf(other), "Other" + text);
    // The window takes our text late, in the background: once it answers, the text comes out again.
    EXPECT_TRUE(testing::WaitUntil([&] { return testing::WideTitleOf(slow) == spliced; }));
    EXPECT_TRUE(refresh_until([&] { return testing::WideTitleOf(slow) == own; }))
        << WideToUtf8(testing::WideTitleOf(slow));
    // Back to it: the text once, after the window's own title.
    ASSERT_TRUE(activate(slow));
    EXPECT_TRUE(refresh_until([&] { return testing::WideTitleOf(slow) == spliced; }))
        << WideToUtf8(testing::WideTitleOf(slow));
    EXPECT_EQ(testing::TitleOf(other), "Other");
  }
  // Stopping waited for the window's answer: its own title, and nothing of ours left on it.
  EXPECT_EQ(testing::WideTitleOf(slow), own) << WideToUtf8(testing::WideTitleOf(slow));
  EXPECT_EQ(::GetPropW(slow, L"TavrelTitleRecord.Hash"), nullptr);
  std::ifstream titles(log);
  std::vector<std::string> taken;
  for (std::string line; std::getline(titles, line);) taken.push_back(line);
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.front(), WideToUtf8(spliced));
  for (const std::string& title : taken) {
    EXPECT_TRUE(title == WideToUtf8(own) || title == WideToUtf8(spliced)) << title;
  }
}

// A write in doubt when Tavrel stops, to a window that meanwhile went out of sight (hidden to the tray,
// minimised): the stop waits for its answer and takes our text out, whether or not the window is still
// one the overlay serves.
TEST(Win32Desktop, AWindowInDoubtAtTheStopEndsWithItsOwnTitleHiddenOrMinimised) {
  const std::wstring own = testing::kHungTitle;
  for (const int show : {SW_HIDE, SW_MINIMIZE}) {
    SCOPED_TRACE(show == SW_HIDE ? "hidden" : "minimised");
    testing::TempFolder folder;
    testing::HungWindowProcess slow_process(TAVREL_HUNG_WINDOW, folder.Path() / "titles.txt");
    HWND slow = slow_process.Window();
    ASSERT_NE(slow, nullptr);
    {
      Win32Desktop desktop;
      Win32Clock clock;
      caption::TAdtitle overlay(desktop, clock, {});
      overlay.SetText("  - AC 87%");
      // Taken in by the window after the title it is still sleeping on.
      ::ShowWindowAsync(slow, show);
      EXPECT_TRUE(testing::WaitUntil([&] {
        return testing::WideTitleOf(slow) == own + L"  - AC 87%" &&
               (show == SW_HIDE ? !::IsWindowVisible(slow) : ::IsIconic(slow) != FALSE);
      })) << WideToUtf8(testing::WideTitleOf(slow));
    }
    EXPECT_EQ(testing::WideTitleOf(slow), own) << WideToUtf8(testing::WideTitleOf(slow));
    EXPECT_EQ(::GetPropW(slow, L"TavrelTitleRecord.Hash"), nullptr);
  }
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

// The repair's write is a write like any other: a window that does not answer it keeps its record, reads
// as the title it is to end with, and gets that title once it answers.
TEST(Win32Desktop, ARepairAHungWindowDoesNotTakeIsMadeWhenItAnswers) {
  testing::HungWindowProcess hung(TAVREL_HUNG_WINDOW);
  ASSERT_NE(hung.Window(), nullptr);
  const WindowHandle wnd = Handle(hung.Window());
  std::string own;
  {
    Win32Desktop ended;
    own = ended.GetWindowText(wnd);
    ended.SetSplicedWindowText(wnd, own, "  - AC 87%", "");
  }
  ASSERT_EQ(testing::WideTitleOf(hung.Window()), std::wstring(testing::kHungTitle) + L"  - AC 87%");
  hung.Hang();
  Win32Desktop next;
  next.RepairTitles();
  EXPECT_EQ(next.GetWindowText(wnd), own);
  EXPECT_NE(::GetPropW(hung.Window(), L"TavrelTitleRecord.Hash"), nullptr);
  hung.Wake();
  EXPECT_TRUE(testing::WaitUntil([&] {
    next.ProcessMessages();
    return testing::WideTitleOf(hung.Window()) == testing::kHungTitle &&
           ::GetPropW(hung.Window(), L"TavrelTitleRecord.Hash") == nullptr;
  })) << WideToUtf8(testing::WideTitleOf(hung.Window()));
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
