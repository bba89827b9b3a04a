#include "platform/linux/x11_desktop.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <limits>
#include <utility>
#include <variant>

#include "platform/errors.h"
#include "platform/linux/x11_connection.h"
#include "platform/linux/x11_foreground_search.h"
#include "platform/linux/x11_visibility.h"
#include "platform/linux/x11_window_titles.h"

namespace tavrel::platform {
namespace {

// The X id of a handle, or XCB_WINDOW_NONE for none or a value no X window can have.
xcb_window_t ToXid(WindowHandle wnd) {
  if (wnd > std::numeric_limits<xcb_window_t>::max()) return XCB_WINDOW_NONE;
  return static_cast<xcb_window_t>(wnd);
}

// What job finds on the open connection, or none without a display. The connection is checked again
// after the job, so that an answer never hides a connection lost on the way: that throws PlatformError.
template <class Result, class Job>
Result OnDisplay(x11::Connection* connection, Result none, Job job) {
  if (connection == nullptr) return none;
  Result result = job(*connection);
  connection->ThrowIfLost();
  return result;
}

}  // namespace

X11Desktop::X11Desktop(std::string display) : display_(std::move(display)) {}

X11Desktop::~X11Desktop() = default;

std::string X11Desktop::DisplayName() const {
  if (!display_.empty()) return display_;
  const char* env = std::getenv("DISPLAY");
  return env ? env : "";
}

void X11Desktop::Open() {
  if (connection_) return;
  connection_ = x11::Connection::Open(DisplayName());
  open_failed_ = false;
}

bool X11Desktop::IsOpen() const { return connection_ != nullptr; }

int X11Desktop::ConnectionFd() const { return connection_ ? connection_->Fd() : -1; }

x11::Connection* X11Desktop::Use() {
  if (!connection_ && !open_failed_) {
    try {
      Open();
    } catch (const PlatformError&) {
      // A launch that only signals the running copy works without a display.
      open_failed_ = true;
    }
  }
  CheckConnection();
  return connection_.get();
}

void X11Desktop::CheckConnection() {
  if (connection_) connection_->CatchUp();
}

void X11Desktop::ProcessMessages() { CheckConnection(); }

bool X11Desktop::TakeWindowChanges() {
  CheckConnection();
  return connection_ && connection_->TakeChanges();
}

bool X11Desktop::FollowsEwmhManager() { return OnDisplay(Use(), false, x11::EwmhManagerRuns); }

WindowHandle X11Desktop::GetForegroundWindow() { return OnDisplay(Use(), kNoWindow, x11::FindForegroundWindow); }

bool X11Desktop::IsWindowVisible(WindowHandle wnd) {
  return OnDisplay(Use(), false,
                   [&](x11::Connection& connection) { return x11::IsWindowVisible(connection, ToXid(wnd)); });
}

std::string X11Desktop::GetWindowText(WindowHandle wnd) {
  return OnDisplay(Use(), std::string(),
                   [&](x11::Connection& connection) { return x11::ReadWindowTitle(connection, ToXid(wnd)); });
}

void X11Desktop::SetWindowText(WindowHandle wnd, std::string_view text) {
  static_cast<void>(WriteTitle(wnd, std::nullopt, text, {}));
}

void X11Desktop::SetSplicedWindowText(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                                      std::string_view suffix) {
  static_cast<void>(WriteTitle(wnd, std::nullopt, std::string(prefix).append(inserted).append(suffix), inserted));
}

TitleWrite X11Desktop::SetWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view text) {
  return WriteTitle(wnd, expected, text, {});
}

TitleWrite X11Desktop::SetSplicedWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view prefix,
                                              std::string_view inserted, std::string_view suffix) {
  return WriteTitle(wnd, expected, std::string(prefix).append(inserted).append(suffix), inserted);
}

TitleWrite X11Desktop::WriteTitle(WindowHandle wnd, std::optional<std::string_view> expected, std::string_view text,
                                  std::string_view inserted) {
  return OnDisplay(Use(), TitleWrite::kGone, [&](x11::Connection& connection) {
    return x11::WriteWindowTitle(connection, ToXid(wnd), expected, text, inserted);
  });
}

void X11Desktop::RepairTitles() {
  // Nothing to answer: the guard is wanted for its check alone.
  OnDisplay(Use(), std::monostate(), [](x11::Connection& connection) {
    x11::RepairWindowTitles(connection);
    return std::monostate();
  });
}

}  // namespace tavrel::platform
