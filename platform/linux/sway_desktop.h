#pragma once
// Windows and captions under sway, native Wayland and XWayland alike, through sway's IPC: the tree and its
// window events tell the focused window and each window's own title; our text is shown by the window's
// title_format, and the window's own title is never written. One connection carries the requests, a
// second one the subscribed events, which the program's wait polls.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/linux/sway_formatted_windows.h"
#include "platform/linux/sway_ipc.h"
#include "platform/linux/sway_tree.h"
#include "platform/linux/window_change_source.h"
#include "platform/services.h"

namespace tavrel::platform {

class SwayDesktop final : public Desktop, public WindowChangeSource {
 public:
  // socket: sway's IPC socket. base_format: the format a window shows without our text ("%title", or the
  // user's own). record_path: where the windows we formatted are noted for a copy after a crash.
  SwayDesktop(std::string socket, std::string base_format, std::string record_path);
  // Gives every window still showing our text its base format back, while sway is there.
  ~SwayDesktop() override;
  SwayDesktop(const SwayDesktop&) = delete;
  SwayDesktop& operator=(const SwayDesktop&) = delete;

  // Checks that the socket is a socket of the user's own, connects, subscribes to the window events and
  // reads the tree. Throws PlatformError naming the socket.
  void Open() override;
  // Gives the windows a crashed copy noted their base format back.
  void RepairTitles() override;

  // Without a connection (the lazy open failed): kNoWindow, not visible, empty title, writes ignored.
  WindowHandle GetForegroundWindow() override;
  bool IsWindowVisible(WindowHandle wnd) override;
  // What the window's title bar shows: its own title, with our text where we put it.
  std::string GetWindowText(WindowHandle wnd) override;
  // The window's base format: under sway its own title is never written, so it is always its own again.
  void SetWindowText(WindowHandle wnd, std::string_view text) override;
  void SetSplicedWindowText(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                            std::string_view suffix) override;
  TitleWrite SetWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view text) override;
  TitleWrite SetSplicedWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view prefix,
                                    std::string_view inserted, std::string_view suffix) override;
  void ProcessMessages() override;

  int ConnectionFd() const override;
  bool TakeWindowChanges() override;
  bool ReportsWindowChanges() override { return true; }

  // Whether the user's config has sway draw titles as Pango markup (read at Open).
  bool Markup() const { return markup_; }

 private:
  // Our text in a window's bar: the window's own title when it was written, and the parts around it.
  struct Shown {
    std::string own;
    std::string prefix;
    std::string inserted;
    std::string suffix;
    std::string format;  // as sent
  };

  // True while connected, connecting on first use; false when that failed.
  bool Use();
  // Takes in the events sway has sent.
  void TakeEvents();
  void ReadTree();
  std::string Shows(WindowHandle wnd) const;
  // The reply's error text, or std::nullopt when the command succeeded.
  std::optional<std::string> RunCommand(const std::string& command);
  // Our text between prefix and suffix in the window's bar; std::nullopt (the base format) without text.
  std::optional<Shown> Spliced(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                               std::string_view suffix) const;
  // Sends the window shown's format, or its base format without shown.
  TitleWrite WriteFormat(WindowHandle wnd, const std::optional<Shown>& shown);
  void NoteFormatted(WindowHandle wnd, bool formatted);

  std::string socket_;
  std::string base_format_;
  sway::FormattedWindows record_;
  std::unique_ptr<sway::IpcConnection> requests_;
  std::unique_ptr<sway::IpcConnection> events_;
  bool open_failed_ = false;
  bool markup_ = false;
  bool changes_ = false;
  sway::SwayTree tree_;
  std::map<WindowHandle, Shown> shown_;
  std::set<std::uint64_t> formatted_;  // as in the record
};

}  // namespace tavrel::platform
