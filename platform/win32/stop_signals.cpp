// Requests to end, turned into a stop request that the refresh loop polls: Ctrl-C, Ctrl-Break and the
// closing of a console; the end of the session; and a polite close (WM_CLOSE, as "taskkill" without /F
// sends it) to the process's hidden listener window. A WM_QUIT to the thread that reads the program's
// messages is the same request (thread_messages.cpp).
#include "platform/stop_signals.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/win32/stop_aware_wait.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

namespace tavrel::platform {
namespace {

std::atomic<bool> g_stop_requested{false};
// Set together with g_stop_requested, so that waits on it end at once; made by InstallStopSignalHandlers
// and kept for the life of the process.
HANDLE g_stop_event = nullptr;

// After these the system ends the process once the handler returns: give the refresh loop time to take
// its text out of the caption and end the process itself (the system allows about five seconds).
constexpr DWORD kGraceMilliseconds = 4000;

void WaitForCleanEnd() {
  for (DWORD waited = 0; waited < kGraceMilliseconds; waited += 100) ::Sleep(100);
}

BOOL WINAPI ConsoleControl(DWORD event) {
  SignalStop();
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) WaitForCleanEnd();
  return TRUE;
}

constexpr char kListenerClass[] = "TavrelStopListener";

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wparam) {
        SignalStop();
        WaitForCleanEnd();
      }
      return 0;
    case WM_CLOSE:
      SignalStop();
      return 0;
    default:
      return ::DefWindowProcA(window, message, wparam, lparam);
  }
}

// The session-end and close messages go to top-level windows only, and are answered only while their
// thread reads its queue: a hidden window on a thread of its own, alive as long as the process. ready
// (the thread's own handle of the event) is signalled once the window exists or cannot be made.
void RunListener(UniqueHandle ready) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = &ListenerProc;
  window_class.hInstance = ::GetModuleHandleA(nullptr);
  window_class.lpszClassName = kListenerClass;
  HWND window = nullptr;
  if (::RegisterClassA(&window_class) != 0) {
    window = ::CreateWindowExA(0, kListenerClass, "Tavrel", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                               window_class.hInstance, nullptr);
  }
  ::SetEvent(ready.Get());
  ready.Reset();
  if (window == nullptr) return;
  MSG message{};
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) ::DispatchMessageA(&message);
}

// Waiting for the listener longer than this would delay the start for nothing it can change.
constexpr DWORD kListenerStartLimit = 10000;

}  // namespace

void InstallStopSignalHandlers() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    g_stop_event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(&ConsoleControl, TRUE);
    // A request made as soon as this returns must not be lost: the window exists before it does.
    UniqueHandle ready(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    HANDLE copy = nullptr;
    if (!ready || !::DuplicateHandle(::GetCurrentProcess(), ready.Get(), ::GetCurrentProcess(), &copy, 0, FALSE,
                                     DUPLICATE_SAME_ACCESS)) {
      return;
    }
    // Ends with the process; it holds nothing that needs a clean-up.
    std::thread(&RunListener, UniqueHandle(copy)).detach();
    ::WaitForSingleObject(ready.Get(), kListenerStartLimit);
  });
}

void SignalStop() {
  g_stop_requested = true;
  if (g_stop_event != nullptr) ::SetEvent(g_stop_event);
}

bool StopSignalReceived() { return g_stop_requested; }

HANDLE StopEvent() { return g_stop_event; }

}  // namespace tavrel::platform
