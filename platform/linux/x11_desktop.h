#pragma once
// Windows and captions over an X11 connection (XCB), following EWMH when a window manager speaks it.
// What is read is kept until the server reports a change: reading what has not changed costs no round trip.
// Each job has its file (x11_foreground_search, x11_visibility, x11_window_titles) around the core that
// holds the connection and what was read over it (x11_connection).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace tavrel::platform {
namespace x11 {
class Connection;
}

class X11Desktop final : public Desktop {
 public:
  // display: the X display to use, as in $DISPLAY (":0"); empty means $DISPLAY itself.
  explicit X11Desktop(std::string display = {});
  ~X11Desktop() override;
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  // Opens the display now (the window operations otherwise open it on first use). Throws
  // PlatformError naming the display when it cannot be opened; does nothing when already open.
  void Open() override;
  bool IsOpen() const;
  // The display as given, or $DISPLAY when none was given.
  std::string DisplayName() const;
  // The connection's socket (for poll), or -1 while no display is open.
  int ConnectionFd() const;
  // Reads what the server has sent, so that a server that went away is noticed even while idle;
  // throws PlatformError once the connection is lost. Does nothing while no display is open.
  void CheckConnection();

  // With no display (the lazy open failed): kNoWindow, not visible, empty title, writes ignored.
  // A window that has gone reads the same way. A lost connection throws PlatformError.
  WindowHandle GetForegroundWindow() override;
  bool IsWindowVisible(WindowHandle wnd) override;
  std::string GetWindowText(WindowHandle wnd) override;
  // Titles keep the window's own types; the window's own title goes back exactly as it was, and a
  // record on the window lets RepairTitles in a later copy do so after a crash.
  void SetWindowText(WindowHandle wnd, std::string_view text) override;
  void SetSplicedWindowText(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                            std::string_view suffix) override;
  // The same, read, compared and written as one step while the server is held for it.
  TitleWrite SetWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view text) override;
  TitleWrite SetSplicedWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view prefix,
                                    std::string_view inserted, std::string_view suffix) override;
  void RepairTitles() override;

  // Drains pending events of the connection, when one is open.
  void ProcessMessages() override;

  // Drains what the server has sent; true when some event taken in since the last call (here or by
  // any other operation) may change the foreground window, its visibility or its title. Throws
  // PlatformError once the connection is lost; false while no display is open.
  bool TakeWindowChanges();
  // Whether a window manager that follows EWMH runs, so that a change of the foreground window shows
  // as a change of a root property. False without a display.
  bool FollowsEwmhManager();

 private:
  // The open connection, opening it on first use and taking in what the server has sent (a lost
  // connection throws PlatformError); nullptr when the display cannot be opened.
  x11::Connection* Use();
  // inserted: our text in text, empty for the window's own title; without expected the write is
  // made whatever the window shows.
  TitleWrite WriteTitle(WindowHandle wnd, std::optional<std::string_view> expected, std::string_view text,
                        std::string_view inserted);

  std::string display_;
  std::unique_ptr<x11::Connection> connection_;
  bool open_failed_ = false;
};

}  // namespace tavrel::platform
