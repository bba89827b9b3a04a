// The message box and the input box, shown for real and answered from another thread the way a user
// would: through the dialog's own controls.
#include <gtest/gtest.h>

#include <future>

#include "platform/win32/win32_dialogs.h"
#include "tests/platform/win32/win32_test_support.h"

namespace tavrel::platform {
namespace {

// The dialog box (class #32770) of this process with this title, once it is shown.
HWND FindDialog(const char* title) {
  HWND found = nullptr;
  testing::WaitUntil([&] {
    found = ::FindWindowA("#32770", title);
    return found != nullptr && ::IsWindowVisible(found);
  });
  return found;
}

TEST(Win32Dialogs, MessageBoxReturnsTheButtonPressed) {
  struct Case {
    std::int32_t flags;
    int button;
  };
  for (const Case& c : {Case{MB_OK, IDOK}, Case{MB_YESNO | MB_ICONQUESTION, IDNO}, Case{MB_RETRYCANCEL, IDRETRY},
                        Case{MB_OKCANCEL, IDCANCEL}}) {
    Win32Dialogs dialogs;
    auto answer =
        std::async(std::launch::async, [&] { return dialogs.MessageBox("Body text", "Tavrel box test", c.flags); });
    HWND box = FindDialog("Tavrel box test");
    ASSERT_NE(box, nullptr);
    char body[64] = {};
    ::GetDlgItemTextA(box, 0xFFFF, body, sizeof body);  // the message text's static control
    EXPECT_STREQ(body, "Body text");
    ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
    EXPECT_EQ(answer.get(), c.button) << "flags " << c.flags;
  }
}

TEST(Win32Dialogs, InputBoxShowsTheDefaultSelectedAndReturnsTheAnswer) {
  Win32Dialogs dialogs;
  auto answer =
      std::async(std::launch::async, [&] { return dialogs.InputBox("Tavrel input test", "Your name:", "Mika"); });
  HWND box = FindDialog("Tavrel input test");
  ASSERT_NE(box, nullptr);
  HWND edit = ::FindWindowExA(box, nullptr, "Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(testing::TitleOf(edit), "Mika");
  DWORD start = 0, end = 0;
  ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 4u);
  EXPECT_EQ(::SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 255);
  HWND label = ::FindWindowExA(box, nullptr, "Static", nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(testing::TitleOf(label), "Your name:");
  // OK is the default button.
  EXPECT_EQ(LOWORD(::SendMessageA(box, DM_GETDEFID, 0, 0)), IDOK);
  // The centre of the box is the centre of the screen's work area, within rounding.
  RECT frame{}, work{};
  ::GetWindowRect(box, &frame);
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_NEAR((frame.left + frame.right) / 2, (work.left + work.right) / 2, 2);
  EXPECT_NEAR((frame.top + frame.bottom) / 2, (work.top + work.bottom) / 2, 2);

  ::SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Aino"));
  ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(answer.get(), "Aino");
}

TEST(Win32Dialogs, InputBoxCancelledOrClosedGivesTheDefault) {
  for (UINT how : {static_cast<UINT>(IDCANCEL), static_cast<UINT>(WM_CLOSE)}) {
    Win32Dialogs dialogs;
    auto answer =
        std::async(std::launch::async, [&] { return dialogs.InputBox("Tavrel cancel test", "Prompt", "kept"); });
    HWND box = FindDialog("Tavrel cancel test");
    ASSERT_NE(box, nullptr);
    HWND edit = ::FindWindowExA(box, nullptr, "Edit", nullptr);
    ::SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("typed"));
    if (how == WM_CLOSE) {
      ::PostMessageA(box, WM_CLOSE, 0, 0);
    } else {
      ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    EXPECT_EQ(answer.get(), "kept");
  }
}

}  // namespace
}  // namespace tavrel::platform
