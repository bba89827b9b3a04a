#pragma once
// The window operations the caption overlay works through.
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
  // Writes a title without our text: the window's own again. Failures (a window that has gone) are
  // ignored, here and below.
  virtual void SetWindowText(WindowHandle wnd, std::string_view text) = 0;
  // Writes the title prefix + inserted + suffix, where inserted is our text. A backend that can keeps
  // the window's own title beside it, so that SetWindowText with that title puts it back exactly, and
  // leaves a record on the window from which a copy started after a crash can take the text out again.
  virtual void SetSplicedWindowText(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                                    std::string_view suffix) {
    std::string text(prefix);
    text.append(inserted).append(suffix);
    SetWindowText(wnd, text);
  }
};

}  // namespace tavrel::platform
