#pragma once
// Whether a window shows: by the state its window manager gives it (WM_STATE), else by its mapping.
#include <xcb/xcb.h>

#include "platform/linux/x11_connection.h"

namespace tavrel::platform::x11 {

// Normal or iconified, or mapped while no window manager has taken it on; false for none or a window
// that has gone.
bool IsWindowVisible(Connection& connection, xcb_window_t wnd);

}  // namespace tavrel::platform::x11
