// A program whose window stops answering on request, for the tests of what a hung program may cost us.
//   hung_window NAME   shows a window of a Unicode class titled kHungTitle, brings it to the
//                      foreground and serves it; once the event NAME.hang is set it stops reading its
//                      queue (after setting NAME.hung) until NAME.wake is set, then serves it again.
//   hung_window NAME LOG   the same, and the window takes every title 500 ms late (longer than a
//                      write waits for it), appending each to the file LOG in UTF-8, one a line.
#include <cstdio>
#include <string>

#include "platform/win32/windows_api.h"
#include "tests/platform/win32/win32_test_support.h"

namespace {

std::FILE* g_slow_titles = nullptr;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SETTEXT && g_slow_titles != nullptr) {
    ::Sleep(500);
    const auto* title = reinterpret_cast<const wchar_t*>(lparam);
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, title, -1, nullptr, 0, nullptr, nullptr);
    std::string line(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, title, -1, line.data(), size, nullptr, nullptr);
    line.back() = '\n';
    std::fputs(line.c_str(), g_slow_titles);
    std::fflush(g_slow_titles);
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

void Serve(HANDLE until) {
  for (;;) {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    if (::MsgWaitForMultipleObjects(1, &until, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string name = argv[1];
  HANDLE hang = ::OpenEventA(SYNCHRONIZE, FALSE, (name + ".hang").c_str());
  HANDLE hung = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, (name + ".hung").c_str());
  HANDLE wake = ::OpenEventA(SYNCHRONIZE, FALSE, (name + ".wake").c_str());
  if (hang == nullptr || hung == nullptr || wake == nullptr) return 3;
  if (argc >= 3 && (g_slow_titles = std::fopen(argv[2], "ab")) == nullptr) return 6;

  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &WindowProc;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"TavrelHungWindow";
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  if (::RegisterClassW(&window_class) == 0) return 4;
  HWND window = ::CreateWindowExW(0, window_class.lpszClassName, tavrel::testing::kHungTitle, WS_OVERLAPPEDWINDOW, 150,
                                  150, 400, 200, nullptr, nullptr, window_class.hInstance, nullptr);
  if (window == nullptr) return 5;
  ::ShowWindow(window, SW_SHOW);
  ::UpdateWindow(window);
  ::SetForegroundWindow(window);

  Serve(hang);
  ::SetEvent(hung);
  ::WaitForSingleObject(wake, INFINITE);
  HANDLE never = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Serve(never);
  return 0;
}
