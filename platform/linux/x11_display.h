#pragma once
// One connection to the X server used from both sides: XCB for every request, Xlib (sharing it through
// libX11-xcb) for what only Xlib offers, its text-property conversions. XCB keeps the event queue.
#include <xcb/xcb.h>

#include <memory>
#include <string>

struct _XDisplay;

namespace tavrel::platform::x11 {

class SharedDisplay {
  struct Key {};  // only Open makes one

 public:
  // display_name as in $DISPLAY; empty means $DISPLAY itself. Nothing when it cannot be opened.
  static std::unique_ptr<SharedDisplay> Open(const std::string& display_name);
  // Closes the connection; a server that has gone ends nothing but the connection.
  ~SharedDisplay();
  SharedDisplay(const SharedDisplay&) = delete;
  SharedDisplay& operator=(const SharedDisplay&) = delete;

  xcb_connection_t* Xcb() const { return xcb_; }
  _XDisplay* Xlib() const { return display_; }
  int DefaultScreenNumber() const;

  SharedDisplay(Key /*key*/, _XDisplay* display, xcb_connection_t* xcb) : display_(display), xcb_(xcb) {}

 private:
  _XDisplay* display_;
  xcb_connection_t* xcb_;
};

}  // namespace tavrel::platform::x11
