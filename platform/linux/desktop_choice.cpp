/*
 * Chooses the desktop from environment variables read through a getenv-like lookup, so tests can
 * pass their own. Unset and empty values are treated alike.
 */
#include "platform/linux/desktop_choice.h"

#include <cstdlib>

namespace tavrel::platform {
namespace {

std::string Value(const std::function<const char*(const char*)>& lookup, const char* name) {
  const char* value = lookup(name);
  return value != nullptr ? value : "";
}

}  // namespace

DesktopChoice ChooseDesktop(const std::function<const char*(const char*)>& lookup) {
  DesktopChoice choice;
  // SWAYSOCK is tried first, so sway wins even when WAYLAND_DISPLAY and DISPLAY are also set.
  if (std::string socket = Value(lookup, "SWAYSOCK"); !socket.empty()) {
    choice.kind = DesktopChoice::Kind::kSway;
    choice.sway_socket = std::move(socket);
  } else if (!Value(lookup, "WAYLAND_DISPLAY").empty()) {
    // When DISPLAY is set, XWayland's X desktop is used; when it is not, there is no X server to
    // reach at all.
    choice.kind =
        Value(lookup, "DISPLAY").empty() ? DesktopChoice::Kind::kWaylandWithoutX : DesktopChoice::Kind::kXWaylandOnly;
    choice.desktop_name = Value(lookup, "XDG_CURRENT_DESKTOP");
  }
  // With neither SWAYSOCK nor WAYLAND_DISPLAY, the default kX11 remains.
  return choice;
}

DesktopChoice CurrentDesktopChoice() {
  return ChooseDesktop([](const char* name) { return std::getenv(name); });
}

std::string SwayBaseFormat(const std::function<const char*(const char*)>& lookup) {
  std::string format = Value(lookup, "TAVREL_SWAY_TITLE_FORMAT");
  return format.empty() ? "%title" : format;
}

}  // namespace tavrel::platform
