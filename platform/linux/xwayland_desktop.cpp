/*
 * Serves the X11 desktop beneath a Wayland session. The first open that succeeds prints once, on
 * standard error, that only XWayland windows are reached; every other call goes straight to the
 * X11 desktop.
 */
#include "platform/linux/xwayland_desktop.h"

#include <cstdio>
#include <utility>

#include "messages/messages.h"
#include "platform/errors.h"

namespace tavrel::platform {

using messages::FormatText;
using messages::MessageId;

XWaylandDesktop::XWaylandDesktop(std::unique_ptr<X11Desktop> x11, bool has_x, std::string desktop_name)
    : x11_(std::move(x11)), has_x_(has_x), desktop_name_(std::move(desktop_name)) {}

void XWaylandDesktop::Open() {
  // Fails before any connection is tried, since no X server exists to reach.
  if (!has_x_) throw PlatformError(MessageId::WaylandWithoutX, {});
  x11_->Open();
  // told_ is set only after x11_->Open() returned, so an open that throws leaves the notice for
  // the next try.
  if (std::exchange(told_, true)) return;
  const std::string notice = desktop_name_.empty() ? FormatText(MessageId::WaylandXWaylandOnlyUnnamed)
                                                   : FormatText(MessageId::WaylandXWaylandOnly, {desktop_name_});
  std::fprintf(stderr, "%s\n", notice.c_str());
}

}  // namespace tavrel::platform
