#pragma once
// The desktop's windows through user32, and the thread's message queue.
#include "platform/services.h"

namespace tavrel::platform {

class Win32Desktop : public Desktop {
 public:
  // A Windows process is born on its desktop: there is nothing to connect.
  void Open() override {}

  WindowHandle GetForegroundWindow() override;
  bool IsWindowVisible(WindowHandle wnd) override;
  // GetWindowTextLengthA then GetWindowTextA; a window that closes or refuses its text reads as empty.
  std::string GetWindowText(WindowHandle wnd) override;
  // SetWindowTextA; a failure (the window has gone) is ignored.
  void SetWindowText(WindowHandle wnd, std::string_view text) override;

  // Peeks and dispatches what is queued for this thread.
  void ProcessMessages() override;
};

}  // namespace tavrel::platform
