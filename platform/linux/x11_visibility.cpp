#include "platform/linux/x11_visibility.h"

#include <cstdint>

#include "platform/linux/sigpipe_guard.h"
#include "platform/linux/xcb_reply.h"

namespace tavrel::platform::x11 {
namespace {

constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;

}  // namespace

bool IsWindowVisible(Connection& connection, xcb_window_t wnd) {
  if (wnd == XCB_WINDOW_NONE) return false;
  PropertyCache& cache = connection.cache();
  if (const auto known = cache.Visible(wnd)) return *known;
  SigpipeGuard guard;
  connection.WatchOnce(wnd);
  xcb_connection_t* c = connection.Xcb();
  const xcb_atom_t wm_state = connection.atoms().wm_state;
  const auto attributes_cookie = xcb_get_window_attributes(c, wnd);
  const auto state_cookie = connection.GetProperty(wnd, wm_state, wm_state, 2);
  const auto attributes = Fetch(xcb_get_window_attributes_reply, c, attributes_cookie);
  const PropertyReply state = Fetch(xcb_get_property_reply, c, state_cookie);
  if (!attributes) return false;  // gone, and not kept: the id may come back
  bool visible = false;
  if (state && state->type == wm_state) {
    // Withdrawn (or a malformed state) is not visible; an iconified window still counts.
    const std::uint32_t value = FirstCardinal(state, wm_state);
    visible = value == kNormalState || value == kIconicState;
  } else {
    // No window manager has taken the window on: it shows when it is mapped.
    visible = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
  }
  cache.SetVisible(wnd, visible);
  return visible;
}

}  // namespace tavrel::platform::x11
