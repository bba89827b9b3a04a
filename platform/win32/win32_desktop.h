#pragma once
// The desktop's windows through user32, and the thread's message queue.
#include <map>
#include <string>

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
  // SetWindowTextA; a failure (the window has gone) is ignored. The window's own title kept from a
  // splice goes back in UTF-16 as it was, also where the ANSI code page cannot carry it.
  void SetWindowText(WindowHandle wnd, std::string_view text) override;
  // Keeps the window's own title and leaves a record on the window (win32_title_record.h).
  void SetSplicedWindowText(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                            std::string_view suffix) override;
  void RepairTitles() override;

  // Peeks and dispatches what is queued for this thread.
  void ProcessMessages() override;

 private:
  struct Kept {
    std::wstring own;      // the window's own title
    std::wstring written;  // ours
  };
  std::map<WindowHandle, Kept> kept_;
};

}  // namespace tavrel::platform
