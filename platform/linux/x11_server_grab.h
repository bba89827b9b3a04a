#pragma once
// Holds the X server for one connection: while it lives, the server handles no other client's
// requests, so that what is read and what is written after it are one step. Released however the
// step ends; on a lost connection there is nothing left to release.
#include <xcb/xcb.h>

namespace tavrel::platform::x11 {

class ServerGrab {
 public:
  explicit ServerGrab(xcb_connection_t* c) : c_(c) { xcb_grab_server(c_); }
  ~ServerGrab() {
    xcb_ungrab_server(c_);
    // Sent at once: every other client waits until the server sees it.
    xcb_flush(c_);
  }
  ServerGrab(const ServerGrab&) = delete;
  ServerGrab& operator=(const ServerGrab&) = delete;

 private:
  xcb_connection_t* c_;
};

}  // namespace tavrel::platform::x11
