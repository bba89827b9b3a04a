/*
 * Turns the server's events into forgetting: Apply sorts each event by kind, PropertyChanged and
 * ForgetVisible clear only the kept facts it touches, and the setters refill them on the next
 * read. The EWMH answer, its check window, the active window and the last focus walk are shared
 * across all windows, while titles and visibility are held per window in windows_. Each bool
 * returned says whether the overlay may see a change.
 */
#include "platform/linux/x11_property_cache.h"

#include <utility>

namespace tavrel::platform::x11 {

bool PropertyCache::Apply(const xcb_generic_event_t& event) {
  // The high bit marks an event sent by another client; masking it sorts such events like the
  // server's own.
  switch (event.response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      return PropertyChanged(e.window, e.atom);
    }
    case XCB_MAP_NOTIFY:
      return ForgetVisible(reinterpret_cast<const xcb_map_notify_event_t&>(event).window);
    case XCB_UNMAP_NOTIFY:
      return ForgetVisible(reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window);
    case XCB_DESTROY_NOTIFY: {
      // The id may be handed out again: nothing known about it may outlive the window.
      const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
      // True when facts were held or the check window went; for example the check window, never
      // read itself, still returns true.
      const bool kept = windows_.erase(e.window) != 0 || e.window == check_;
      if (e.window == check_) ewmh_.reset();
      // Any destroyed window may be the focused frame or client the last walk found.
      focus_owner_.reset();
      return kept;
    }
    case XCB_CREATE_NOTIFY:
    case XCB_REPARENT_NOTIFY:
      // A new or moved window can change which client a focused frame holds.
      focus_owner_.reset();
      return false;
    default:
      return false;
  }
}

bool PropertyCache::PropertyChanged(xcb_window_t wnd, xcb_atom_t atom) {
  bool changed = false;
  if (wnd == root_) {
    if (atom == atoms_.net_supporting_wm_check || atom == atoms_.net_supported) {
      ewmh_.reset();
      changed = true;
    }
    if (atom == atoms_.net_active_window) {
      active_.reset();
      changed = true;
    }
  }
  if (wnd == check_ && atom == atoms_.net_supporting_wm_check) {
    ewmh_.reset();
    changed = true;
  }
  // Cleared before the lookup below returns, because a window gaining or losing WM_STATE changes
  // any walk, watched or not.
  if (atom == atoms_.wm_state) focus_owner_.reset();
  const auto it = windows_.find(wnd);
  // A window without kept facts reports only the root and check window changes found above.
  if (it == windows_.end()) return changed;
  if (atom == atoms_.wm_state) {
    it->second.visible.reset();
    changed = true;
  }
  if (atom == atoms_.net_wm_name || atom == XCB_ATOM_WM_NAME) {
    it->second.title.reset();
    changed = true;
  }
  return changed;
}

bool PropertyCache::ForgetVisible(xcb_window_t wnd) {
  const auto it = windows_.find(wnd);
  if (it == windows_.end()) return false;
  it->second.visible.reset();
  return true;
}

void PropertyCache::SetEwmhManagerRuns(bool runs, xcb_window_t check) {
  ewmh_ = runs;
  check_ = check;
}

std::optional<xcb_window_t> PropertyCache::FocusClient(xcb_window_t focus) const {
  if (!focus_owner_ || focus_owner_->focus != focus) return std::nullopt;
  return focus_owner_->client;
}

const PropertyCache::Title* PropertyCache::FindTitle(xcb_window_t wnd) const {
  const auto it = windows_.find(wnd);
  return it != windows_.end() && it->second.title ? &*it->second.title : nullptr;
}

void PropertyCache::ForgetTitle(xcb_window_t wnd) {
  if (auto it = windows_.find(wnd); it != windows_.end()) it->second.title.reset();
}

std::optional<bool> PropertyCache::Visible(xcb_window_t wnd) const {
  const auto it = windows_.find(wnd);
  return it != windows_.end() ? it->second.visible : std::nullopt;
}

}  // namespace tavrel::platform::x11
