#pragma once
// The desktop's windows through user32, and the thread's message queue.
#include <map>
#include <optional>
#include <string>

#include "platform/services.h"
#include "platform/win32/ansi_title.h"
#include "platform/win32/win32_title_record.h"
#include "platform/win32/window_title.h"

namespace tavrel::platform {

// How long a stop waits for windows that have not yet answered a write, so that they do not keep the
// text it was taking out of them.
inline constexpr DWORD kStopWaitForWritesMs = 2000;

class Win32Desktop : public Desktop {
 public:
  Win32Desktop() = default;
  // Stopping: every window whose write is still in doubt is to end without our text. Waits for their
  // answers up to kStopWaitForWritesMs, taking in the messages of this thread meanwhile; a window that
  // does not answer in that time is left as it is, with its record.
  ~Win32Desktop() override;
  Win32Desktop(const Win32Desktop&) = delete;
  Win32Desktop& operator=(const Win32Desktop&) = delete;

  // A Windows process is born on its desktop: there is nothing to connect.
  void Open() override {}

  // Asked at the start of every refresh, so windows that answered since are cleaned up here first.
  WindowHandle GetForegroundWindow() override;
  bool IsWindowVisible(WindowHandle wnd) override;
  // The title read in UTF-16 (window_title.h: never waits on the window) in the ANSI code page, as
  // GetWindowTextA gives it; a title we wrote and the window still holds reads as exactly the bytes it
  // was written from. A window that closes or refuses its text reads as empty. A window whose write is
  // in doubt reads as the title last asked for, so that a title that may hold our text is never taken
  // for the window's own.
  std::string GetWindowText(WindowHandle wnd) override;
  // The text in UTF-16: the parts that agree with the start and the end of the title the window holds
  // keep the window's own characters, the rest is read in the ANSI code page. A failure (the window has
  // gone) is ignored.
  void SetWindowText(WindowHandle wnd, std::string_view text) override;
  // The window's own prefix and suffix in its own UTF-16 (taken from the title it holds, where they
  // agree with it), our text read in the ANSI code page, written with a wide call; leaves a record on
  // the window first (win32_title_record.h).
  void SetSplicedWindowText(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                            std::string_view suffix) override;
  // As above, while the window reads as expected. A write the window does not take in time counts as
  // kWritten: the window is in doubt from then on, reads as that title, and a write asked while it is in
  // doubt only replaces the title it is to end with. When the window answers, its title is read: where
  // it is what was sent or what it held before, the title last asked for is written if it differs;
  // any other title is the window's own and stays.
  TitleWrite SetWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view text) override;
  TitleWrite SetSplicedWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view prefix,
                                    std::string_view inserted, std::string_view suffix) override;
  // A window whose title is still the one its record says was written gets the title without our text
  // (in doubt, as any write, when it does not answer in time); every record is removed once that is done.
  void RepairTitles() override;

  // Peeks and dispatches what is queued for this thread (thread_messages.h, a WM_QUIT included); the
  // answers of windows that did not take a write come in here, and are taken in.
  void ProcessMessages() override;

 private:
  // A write the window has not been seen to take: it did not answer in time, and may take it later
  // or never.
  struct WriteInDoubt {
    std::wstring before;  // the title the window held when it was sent
    std::wstring sent;
    AnsiTitle wanted;                 // the title it is to end with: the one sent, or one asked since
    std::optional<TitleSplit> split;  // where our text is in wanted; nothing for a title without it
  };

  // The title window holds, with the bytes the overlay sees in it; for a window in doubt, the title it
  // is to end with.
  AnsiTitle CurrentTitle(HWND window);
  // Writes title (our text at split, or none) over current, what the window reads as now; a window in
  // doubt only gets it as the title to end with.
  TitleWrite Write(HWND window, const AnsiTitle& current, AnsiTitle title, const std::optional<TitleSplit>& split);
  // Sends title now, with the record for split first; a window that does not take it in time is in
  // doubt from then on.
  TitleWrite Send(HWND window, const std::wstring& before, AnsiTitle title, const std::optional<TitleSplit>& split);
  // Takes in the windows in doubt that answered (or went) since.
  void SettleWrites();
  void Settle(WindowHandle wnd);

  // The last spliced title written to each window, with the bytes it was written from.
  std::map<WindowHandle, AnsiTitle> written_;
  std::map<WindowHandle, WriteInDoubt> in_doubt_;
  SilentWindows silent_;
};

}  // namespace tavrel::platform
