// The other half of the Windows idle-cost comparison, built like tavrel.exe (static, GUI subsystem):
//   idle_partner sleep SECONDS    a bare Sleep(100) loop for SECONDS seconds: the floor an idle program
//                                 polling ten times a second costs on this system
//   idle_partner window SECONDS   shows a window titled "Editor" in the foreground and serves it for
//                                 SECONDS seconds, for tavrel.exe to work on
#include <cstdlib>
#include <string>

#include "platform/win32/windows_api.h"

namespace {

DWORD Seconds(const char* text) { return static_cast<DWORD>(std::strtoul(text, nullptr, 10)); }

int SleepLoop(DWORD seconds) {
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < seconds * 1000) ::Sleep(100);
  return 0;
}

int ServeWindow(DWORD seconds) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = &::DefWindowProcA;
  window_class.hInstance = ::GetModuleHandleA(nullptr);
  window_class.lpszClassName = "TavrelIdlePartner";
  ::RegisterClassA(&window_class);
  HWND window = ::CreateWindowExA(0, "TavrelIdlePartner", "Editor", WS_OVERLAPPEDWINDOW, 100, 100, 400, 200, nullptr,
                                  nullptr, window_class.hInstance, nullptr);
  if (window == nullptr) return 1;
  ::ShowWindow(window, SW_SHOW);
  ::SetForegroundWindow(window);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, seconds * 1000, nullptr);
  MSG message{};
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.hwnd == nullptr) break;
    ::DispatchMessageA(&message);
  }
  ::KillTimer(nullptr, timer);
  ::DestroyWindow(window);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  if (mode == "sleep") return SleepLoop(Seconds(argv[2]));
  if (mode == "window") return ServeWindow(Seconds(argv[2]));
  return 2;
}
