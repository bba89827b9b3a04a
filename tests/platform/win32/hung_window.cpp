// A program whose window stops answering on request, for the tests of what a hung program may cost us.
//   hung_window NAME   shows a window of a Unicode class titled kHungTitle, brings it to the
//                      foreground and serves it; once the event NAME.hang is set it stops reading its
//                      queue (after setting NAME.hung) until NAME.wake is set, then serves it again.
#include <string>

#include "platform/win32/windows_api.h"
#include "tests/platform/win32/win32_test_support.h"

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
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
