#include "platform/linux/x11_display.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/linux/unique_fd.h"

namespace tavrel::platform::x11 {
namespace {

// Xlib's default answer to a lost connection prints and ends the process. The loss is noticed and
// reported through XCB instead, and closing must still work, so Xlib is told to carry on quietly.
int IgnoreIoError(Display* /*display*/) { return 0; }
void IgnoreIoErrorExit(Display* /*display*/, void* /*data*/) {}

// Standard error pointed at /dev/null for the scope. Xlib prints a line for every request it cannot
// send; closing a connection whose server has gone sends a few, and the loss has been reported already.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    const UniqueFd null(open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (null.Get() < 0) return;
    saved_ = UniqueFd(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0));
    if (saved_.Get() >= 0) dup2(null.Get(), STDERR_FILENO);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_.Get() >= 0) dup2(saved_.Get(), STDERR_FILENO);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  UniqueFd saved_;
};

}  // namespace

std::unique_ptr<SharedDisplay> SharedDisplay::Open(const std::string& display_name) {
  XSetIOErrorHandler(IgnoreIoError);
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (display == nullptr) return nullptr;
  XSetIOErrorExitHandler(display, IgnoreIoErrorExit, nullptr);
  // Events, and errors of requests nobody waits for, are taken from XCB.
  XSetEventQueueOwner(display, XCBOwnsEventQueue);
  return std::make_unique<SharedDisplay>(Key{}, display, XGetXCBConnection(display));
}

SharedDisplay::~SharedDisplay() {
  if (xcb_connection_has_error(xcb_)) {
    const QuietStderr quiet;
    XCloseDisplay(display_);
  } else {
    XCloseDisplay(display_);
  }
}

int SharedDisplay::DefaultScreenNumber() const { return DefaultScreen(display_); }

}  // namespace tavrel::platform::x11
