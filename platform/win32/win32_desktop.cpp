#include "platform/win32/win32_desktop.h"

#include <cstdint>

#include "platform/win32/windows_api.h"

namespace tavrel::platform {
namespace {

HWND ToHwnd(WindowHandle wnd) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(wnd)); }
WindowHandle FromHwnd(HWND wnd) { return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(wnd)); }

// A title that grows between the length and the text is read again, this many times at most.
constexpr int kTextAttempts = 3;

}  // namespace

WindowHandle Win32Desktop::GetForegroundWindow() { return FromHwnd(::GetForegroundWindow()); }

bool Win32Desktop::IsWindowVisible(WindowHandle wnd) {
  return wnd != kNoWindow && ::IsWindowVisible(ToHwnd(wnd)) != FALSE;
}

std::string Win32Desktop::GetWindowText(WindowHandle wnd) {
  if (wnd == kNoWindow) return {};
  HWND hwnd = ToHwnd(wnd);
  std::string text;
  for (int attempt = 0; attempt < kTextAttempts; ++attempt) {
    const int length = ::GetWindowTextLengthA(hwnd);
    if (length <= 0) return {};
    // One byte more than announced: a text that fills it has grown meanwhile.
    const int capacity = length + 2;
    text.assign(static_cast<std::size_t>(capacity), '\0');
    const int got = ::GetWindowTextA(hwnd, text.data(), capacity);
    if (got <= 0) return {};
    text.resize(static_cast<std::size_t>(got));
    if (got <= length) break;
  }
  return text;
}

void Win32Desktop::SetWindowText(WindowHandle wnd, std::string_view text) {
  if (wnd == kNoWindow) return;
  const std::string terminated(text);
  ::SetWindowTextA(ToHwnd(wnd), terminated.c_str());
}

void Win32Desktop::ProcessMessages() {
  MSG message{};
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Not ours to act on: left for whoever runs the thread's own loop.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

}  // namespace tavrel::platform
