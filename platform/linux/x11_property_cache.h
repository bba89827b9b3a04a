#pragma once
// What the backend has read from the X server, kept until the server reports a change. A fact is
// kept about a window only after its property and structure events have been selected (before the
// read), so every later change arrives as an event and Apply forgets what it touches.
#include <xcb/xcb.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/linux/x11_atoms.h"

namespace tavrel::platform::x11 {

class PropertyCache {
 public:
  struct Title {
    std::string text;  // UTF-8
    bool has_net_wm_name = false;
  };

  PropertyCache(xcb_window_t root, const Atoms& atoms) : root_(root), atoms_(atoms) {}

  // Forgets what the event says may have changed; other events are ignored. True when the event may
  // change what the overlay sees: the window manager or the active window, or the title, state or
  // mapping of a window whose facts are kept.
  bool Apply(const xcb_generic_event_t& event);

  // Whether a window manager speaking EWMH runs, as found through the check window named on the root.
  std::optional<bool> EwmhManagerRuns() const { return ewmh_; }
  void SetEwmhManagerRuns(bool runs, xcb_window_t check);
  std::optional<xcb_window_t> ActiveWindow() const { return active_; }
  void SetActiveWindow(xcb_window_t wnd) { active_ = wnd; }

  // The client window found for the input focus by walking the tree; the walked windows must have
  // their structure events (and their children's) selected.
  std::optional<xcb_window_t> FocusClient(xcb_window_t focus) const;
  void SetFocusClient(xcb_window_t focus, xcb_window_t client) { focus_owner_ = FocusOwner{focus, client}; }

  // Whether facts about wnd are held, so its events are selected already.
  bool Watches(xcb_window_t wnd) const { return windows_.count(wnd) != 0; }
  const Title* FindTitle(xcb_window_t wnd) const;
  void SetTitle(xcb_window_t wnd, Title title) { windows_[wnd].title = std::move(title); }
  void ForgetTitle(xcb_window_t wnd);
  std::optional<bool> Visible(xcb_window_t wnd) const;
  void SetVisible(xcb_window_t wnd, bool visible) { windows_[wnd].visible = visible; }

 private:
  struct Facts {
    std::optional<Title> title;
    std::optional<bool> visible;
  };
  struct FocusOwner {
    xcb_window_t focus;
    xcb_window_t client;
  };

  bool PropertyChanged(xcb_window_t wnd, xcb_atom_t atom);
  // A mapping change of wnd: true when its visibility was kept.
  bool ForgetVisible(xcb_window_t wnd);

  xcb_window_t root_;
  Atoms atoms_;
  std::optional<bool> ewmh_;
  xcb_window_t check_ = XCB_WINDOW_NONE;
  std::optional<xcb_window_t> active_;
  std::optional<FocusOwner> focus_owner_;
  std::unordered_map<xcb_window_t, Facts> windows_;
};

}  // namespace tavrel::platform::x11
