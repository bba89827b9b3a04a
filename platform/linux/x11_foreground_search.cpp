#include "platform/linux/x11_foreground_search.h"

#include <algorithm>
#include <deque>

#include "platform/linux/sigpipe_guard.h"
#include "platform/linux/xcb_reply.h"

namespace tavrel::platform::x11 {
namespace {

// Windows looked at when searching a frame for its client.
constexpr int kMaxFrameSearch = 1024;
// Ancestors walked from the focus up to the top level.
constexpr int kMaxDepth = 256;

bool Supports(const PropertyReply& supported, xcb_atom_t atom) {
  if (!supported || supported->type != XCB_ATOM_ATOM || supported->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
  const auto count = static_cast<std::size_t>(xcb_get_property_value_length(supported.get())) / sizeof(xcb_atom_t);
  return std::find(atoms, atoms + count, atom) != atoms + count;
}

// A window manager that speaks EWMH names a check window on the root, and that window names itself;
// a stale property left behind by a manager that has gone fails the second test.
bool CheckWindowNamesItself(Connection& connection, xcb_window_t check) {
  if (check == XCB_WINDOW_NONE) return false;
  // Watched first, so that a later change of its own property, or its end, arrives as an event.
  connection.Watch(check);
  const PropertyReply self =
      Fetch(xcb_get_property_reply, connection.Xcb(),
            connection.GetProperty(check, connection.atoms().net_supporting_wm_check, XCB_ATOM_WINDOW, 1));
  return FirstCardinal(self, XCB_ATOM_WINDOW) == check;
}

// Reads the root's window manager properties; the active window comes along while trusted.
void ReadWindowManager(Connection& connection) {
  const Atoms& atoms = connection.atoms();
  const xcb_window_t root = connection.root();
  xcb_connection_t* c = connection.Xcb();
  const auto check_cookie = connection.GetProperty(root, atoms.net_supporting_wm_check, XCB_ATOM_WINDOW, 1);
  const auto supported_cookie = connection.GetProperty(root, atoms.net_supported, XCB_ATOM_ATOM, 4096);
  const auto active_cookie = connection.GetProperty(root, atoms.net_active_window, XCB_ATOM_WINDOW, 1);
  const PropertyReply check = Fetch(xcb_get_property_reply, c, check_cookie);
  const PropertyReply supported = Fetch(xcb_get_property_reply, c, supported_cookie);
  const PropertyReply active = Fetch(xcb_get_property_reply, c, active_cookie);
  const xcb_window_t check_window = FirstCardinal(check, XCB_ATOM_WINDOW);
  const bool runs = CheckWindowNamesItself(connection, check_window) && Supports(supported, atoms.net_active_window);
  connection.cache().SetEwmhManagerRuns(runs, check_window);
  if (runs) connection.cache().SetActiveWindow(FirstCardinal(active, XCB_ATOM_WINDOW));
}

void ReadActiveWindow(Connection& connection) {
  const PropertyReply active =
      Fetch(xcb_get_property_reply, connection.Xcb(),
            connection.GetProperty(connection.root(), connection.atoms().net_active_window, XCB_ATOM_WINDOW, 1));
  connection.cache().SetActiveWindow(FirstCardinal(active, XCB_ATOM_WINDOW));
}

bool HasWmState(Connection& connection, xcb_window_t wnd) {
  const PropertyReply state =
      Fetch(xcb_get_property_reply, connection.Xcb(),
            connection.GetProperty(wnd, connection.atoms().wm_state, XCB_GET_PROPERTY_TYPE_ANY, 0));
  return state && state->type != XCB_ATOM_NONE;
}

// Breadth first below top, the first window carrying WM_STATE, or none.
xcb_window_t ClientBelow(Connection& connection, xcb_window_t top) {
  xcb_connection_t* c = connection.Xcb();
  std::deque<xcb_window_t> queue{top};
  for (int seen = 0; !queue.empty() && seen < kMaxFrameSearch; ++seen) {
    const xcb_window_t wnd = queue.front();
    queue.pop_front();
    connection.Watch(wnd);
    if (wnd != top && HasWmState(connection, wnd)) return wnd;
    const auto tree = Fetch(xcb_query_tree_reply, c, xcb_query_tree(c, wnd));
    if (!tree) continue;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    queue.insert(queue.end(), children, children + xcb_query_tree_children_length(tree.get()));
  }
  return XCB_WINDOW_NONE;
}

// The client window the focus belongs to: the focus or its nearest ancestor carrying WM_STATE; when
// the focus sits on a frame, the frame's client below it; else the top-level window itself.
WindowHandle ClientOfFocus(Connection& connection, xcb_window_t focus) {
  xcb_connection_t* c = connection.Xcb();
  const xcb_window_t root = connection.root();
  if (focus == XCB_WINDOW_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == root) return kNoWindow;
  xcb_window_t wnd = focus;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    connection.Watch(wnd);
    if (HasWmState(connection, wnd)) return wnd;
    const auto tree = Fetch(xcb_query_tree_reply, c, xcb_query_tree(c, wnd));
    if (!tree) return kNoWindow;  // gone
    if (tree->parent == root || tree->parent == XCB_WINDOW_NONE) {
      const xcb_window_t client = ClientBelow(connection, wnd);
      return client != XCB_WINDOW_NONE ? client : wnd;
    }
    wnd = tree->parent;
  }
  return kNoWindow;
}

}  // namespace

bool EwmhManagerRuns(Connection& connection) {
  PropertyCache& cache = connection.cache();
  if (!cache.EwmhManagerRuns()) {
    SigpipeGuard guard;
    ReadWindowManager(connection);
  }
  return *cache.EwmhManagerRuns();
}

WindowHandle FindForegroundWindow(Connection& connection) {
  PropertyCache& cache = connection.cache();
  if (cache.EwmhManagerRuns() == true && cache.ActiveWindow()) return *cache.ActiveWindow();
  SigpipeGuard guard;
  if (!cache.EwmhManagerRuns()) ReadWindowManager(connection);
  if (*cache.EwmhManagerRuns()) {
    if (!cache.ActiveWindow()) ReadActiveWindow(connection);
    return *cache.ActiveWindow();
  }
  // Without such a window manager the focus moves without any property change, so it is asked
  // for; once the reply is in, so is every event sent before it.
  xcb_connection_t* c = connection.Xcb();
  const auto focus = Fetch(xcb_get_input_focus_reply, c, xcb_get_input_focus(c));
  if (!focus) return kNoWindow;
  connection.DrainEvents();
  if (const auto known = cache.FocusClient(focus->focus)) return *known;
  const WindowHandle client = ClientOfFocus(connection, focus->focus);
  // A walk that found nothing may have met a window going away: not kept.
  if (client != kNoWindow) cache.SetFocusClient(focus->focus, static_cast<xcb_window_t>(client));
  return client;
}

}  // namespace tavrel::platform::x11
