#pragma once
// Which desktop a launch serves, from its environment: sway through its IPC when SWAYSOCK names its
// socket; under another Wayland compositor the X11 desktop of XWayland, whose windows alone can be
// reached there; X11 otherwise.
#include <functional>
#include <string>

namespace tavrel::platform {

struct DesktopChoice {
  enum class Kind { kX11, kSway, kXWaylandOnly, kWaylandWithoutX };
  Kind kind = Kind::kX11;
  std::string sway_socket;   // kSway: $SWAYSOCK
  std::string desktop_name;  // kXWaylandOnly: $XDG_CURRENT_DESKTOP, empty when unset
};

// The variables looked at: SWAYSOCK, WAYLAND_DISPLAY, DISPLAY, XDG_CURRENT_DESKTOP. lookup answers like
// getenv (nullptr for an unset variable).
DesktopChoice ChooseDesktop(const std::function<const char*(const char*)>& lookup);
// The same from this process's environment.
DesktopChoice CurrentDesktopChoice();

// The title format sway windows show without our text: $TAVREL_SWAY_TITLE_FORMAT for users whose config
// sets its own title_format, else "%title".
std::string SwayBaseFormat(const std::function<const char*(const char*)>& lookup);

}  // namespace tavrel::platform
