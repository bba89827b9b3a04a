#pragma once
// Which window the user works in: the active window an EWMH window manager names on the root, else the
// client window the input focus belongs to, found by walking the window tree.
#include "platform/linux/x11_connection.h"
#include "platform/window_system.h"

namespace tavrel::platform::x11 {

// Whether a window manager that follows EWMH runs, so that a change of the foreground window shows as
// a change of a root property.
bool EwmhManagerRuns(Connection& connection);
// kNoWindow when no window has the focus (or the one named has gone).
WindowHandle FindForegroundWindow(Connection& connection);

}  // namespace tavrel::platform::x11
