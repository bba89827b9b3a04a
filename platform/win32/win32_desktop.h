#pragma once
// The desktop's windows through user32, and the thread's message queue.
#include <map>
#include <string>

#include "platform/services.h"
#include "platform/win32/ansi_title.h"
#include "platform/win32/window_title.h"

namespace tavrel::platform {

class Win32Desktop : public Desktop {
 public:
  // A Windows process is born on its desktop: there is nothing to connect.
  void Open() override {}

  WindowHandle GetForegroundWindow() override;
  bool IsWindowVisible(WindowHandle wnd) override;
  // The title read in UTF-16 (window_title.h: never waits on the window) in the ANSI code page, as
  // GetWindowTextA gives it; a title we wrote and the window still holds reads as exactly the bytes it
  // was written from. A window that closes or refuses its text reads as empty.
  std::string GetWindowText(WindowHandle wnd) override;
  // The text in UTF-16: the parts that agree with the start and the end of the title the window holds
  // keep the window's own characters, the rest is read in the ANSI code page. A failure (the window has
  // gone, or does not answer in time) is ignored.
  void SetWindowText(WindowHandle wnd, std::string_view text) override;
  // The window's own prefix and suffix in its own UTF-16 (taken from the title it holds, where they
  // agree with it), our text read in the ANSI code page, written with a wide call; leaves a record on
  // the window first (win32_title_record.h).
  void SetSplicedWindowText(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                            std::string_view suffix) override;
  void RepairTitles() override;

  // Peeks and dispatches what is queued for this thread (thread_messages.h, a WM_QUIT included); the
  // answers of windows that did not take a write come in here.
  void ProcessMessages() override;

 private:
  // The title window holds, with the bytes the overlay sees in it.
  AnsiTitle CurrentTitle(HWND window);
  // Writes unless the window is one that has not answered since it last failed to take a title.
  SetTextOutcome Write(HWND window, const std::wstring& title);

  // The last spliced title written to each window, with the bytes it was written from.
  std::map<WindowHandle, AnsiTitle> written_;
  SilentWindows silent_;
};

}  // namespace tavrel::platform
