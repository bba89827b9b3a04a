#pragma once
// The five window operations the caption overlay works through.
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel::platform {

// 0 means "no window".
using WindowHandle = std::uint64_t;
inline constexpr WindowHandle kNoWindow = 0;

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // The window the user works in, or kNoWindow.
  virtual WindowHandle GetForegroundWindow() = 0;
  // False for a window that no longer exists.
  virtual bool IsWindowVisible(WindowHandle wnd) = 0;
  // The title as bytes; empty for a window that no longer exists.
  virtual std::string GetWindowText(WindowHandle wnd) = 0;
  // Failures (a window that has gone) are ignored.
  virtual void SetWindowText(WindowHandle wnd, std::string_view text) = 0;
};

}  // namespace tavrel::platform
