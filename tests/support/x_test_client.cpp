/*
 * Wraps an xcb client connection for tests. Every method that sends requests without reading a
 * reply ends with Sync, a GetInputFocus round trip, so when it returns the server has handled
 * them; Sync also throws away queued events. Replies are allocated by xcb and owned through Reply,
 * which frees them with free. State is read back through GetProperty. ShowWindow and Activate poll
 * the EWMH root properties with WaitUntil until the window manager has acted.
 */
#include "tests/support/x_test_client.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace tavrel::testing {
namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

}  // namespace

XTestClient::XTestClient(const std::string& display) {
  int screen = 0;
  // xcb_connect returns a connection object even on failure, so the error is checked and the
  // object is still disconnected.
  c_ = xcb_connect(display.c_str(), &screen);
  if (xcb_connection_has_error(c_)) {
    xcb_disconnect(c_);
    throw std::runtime_error("cannot open display " + display);
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
  // Steps the roots iterator forward to the screen number the display string selected, e.g. 1 for
  // ":1.1".
  for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
  root_ = it.data->root;
}

XTestClient::~XTestClient() { xcb_disconnect(c_); }

xcb_atom_t XTestClient::Atom(std::string_view name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  if (!reply) throw std::runtime_error("cannot intern " + std::string(name));
  return reply->atom;
}

xcb_window_t XTestClient::CreateWindow(std::string_view title, TitleKind kind, xcb_window_t parent) {
  const xcb_window_t wnd = xcb_generate_id(c_);
  const std::uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, wnd, parent == XCB_WINDOW_NONE ? root_ : parent, 10, 10, 200, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values);
  SetTitle(wnd, title, kind);
  Sync();
  return wnd;
}

std::vector<xcb_window_t> XTestClient::CreateWindows(std::size_t count, const std::vector<Setting>& settings) {
  std::vector<std::pair<xcb_atom_t, xcb_atom_t>> atoms;  // property, type
  // Interns each property and type once up front, since every Atom call waits for the server; the
  // window loop then sends its requests without waiting.
  for (const Setting& setting : settings) atoms.emplace_back(Atom(setting.property), Atom(setting.type));
  std::vector<xcb_window_t> windows;
  for (std::size_t i = 0; i < count; ++i) {
    const xcb_window_t wnd = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, wnd, root_, 10, 10, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    for (std::size_t k = 0; k < settings.size(); ++k) {
      const Setting& setting = settings[k];
      // Item count is the byte length divided by the item size: 12 bytes are 3 items at format 32
      // and 6 at format 16.
      const std::size_t unit = static_cast<std::size_t>(setting.format) / 8;
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, wnd, atoms[k].first, atoms[k].second,
                          static_cast<std::uint8_t>(setting.format),
                          static_cast<std::uint32_t>(setting.bytes.size() / unit), setting.bytes.data());
    }
    windows.push_back(wnd);
  }
  Sync();
  return windows;
}

xcb_window_t XTestClient::ShowWindow(std::string_view title, TitleKind kind) {
  const xcb_window_t wnd = CreateWindow(title, kind);
  Map(wnd);
  const bool managed = WindowManagerRuns();
  // Uses WaitUntil's default 20 s limit; without a window manager, being viewable after Map is
  // enough.
  const bool shown = WaitUntil([&] {
    // The window manager's work on a new window ends with giving it the focus; a window activated
    // before that could lose the focus to this one again.
    if (managed) return WmState(wnd) == kNormal && ActiveWindow() == wnd;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, wnd), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  });
  if (!shown) throw std::runtime_error("window did not come up");
  return wnd;
}

void XTestClient::Map(xcb_window_t wnd) {
  xcb_map_window(c_, wnd);
  Sync();
}

void XTestClient::Unmap(xcb_window_t wnd) {
  xcb_unmap_window(c_, wnd);
  // ICCCM: a client withdraws a window with a synthetic UnmapNotify to the root as well.
  xcb_unmap_notify_event_t event{};
  event.response_type = XCB_UNMAP_NOTIFY;
  event.event = root_;
  event.window = wnd;
  xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  Sync();
}

void XTestClient::Destroy(xcb_window_t wnd) {
  xcb_destroy_window(c_, wnd);
  Sync();
}

void XTestClient::SetTitle(xcb_window_t wnd, std::string_view title, TitleKind kind) {
  // Both kinds write WM_NAME, typed UTF8_STRING in either case; kNetWmName writes _NET_WM_NAME
  // first.
  if (kind == TitleKind::kNetWmName) SetTextProperty(wnd, "_NET_WM_NAME", "UTF8_STRING", title);
  SetTextProperty(wnd, "WM_NAME", "UTF8_STRING", title);
}

void XTestClient::SetTextProperty(xcb_window_t wnd, std::string_view property, std::string_view type,
                                  std::string_view bytes) {
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, wnd, Atom(property), Atom(type), 8,
                      static_cast<std::uint32_t>(bytes.size()), bytes.data());
  Sync();
}

void XTestClient::SetProperty(xcb_window_t wnd, std::string_view property, std::string_view type, int format,
                              std::string_view bytes) {
  const std::size_t unit = static_cast<std::size_t>(format) / 8;
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, wnd, Atom(property), Atom(type), static_cast<std::uint8_t>(format),
                      static_cast<std::uint32_t>(bytes.size() / unit), bytes.data());
  Sync();
}

void XTestClient::SetCardinals(xcb_window_t wnd, std::string_view property, std::string_view type,
                               const std::vector<std::uint32_t>& values) {
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, wnd, Atom(property), Atom(type), 32,
                      static_cast<std::uint32_t>(values.size()), values.data());
  Sync();
}

void XTestClient::DeleteProperty(xcb_window_t wnd, std::string_view property) {
  xcb_delete_property(c_, wnd, Atom(property));
  Sync();
}

std::optional<XTestClient::Property> XTestClient::GetProperty(xcb_window_t wnd, std::string_view property) {
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c_, xcb_get_property(c_, 0, wnd, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 22), nullptr));
  if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
  Reply<xcb_get_atom_name_reply_t> type(xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, reply->type), nullptr));
  Property result;
  // If the type atom's name cannot be fetched, type stays empty while value and format are still
  // filled.
  if (type) result.type.assign(xcb_get_atom_name_name(type.get()), xcb_get_atom_name_name_length(type.get()));
  result.value.assign(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
  result.format = reply->format;
  return result;
}

std::optional<std::uint32_t> XTestClient::WmState(xcb_window_t wnd) {
  const auto property = GetProperty(wnd, "WM_STATE");
  // WM_STATE's first 32-bit item is the state; xcb gives format-32 data in this machine's byte
  // order, so a memcpy reads it.
  if (!property || property->value.size() < 4) return std::nullopt;
  std::uint32_t state = 0;
  std::memcpy(&state, property->value.data(), sizeof state);
  return state;
}

bool XTestClient::WindowManagerRuns() {
  const auto check = GetProperty(root_, "_NET_SUPPORTING_WM_CHECK");
  if (!check || check->value.size() < 4) return false;
  xcb_window_t wnd = XCB_WINDOW_NONE;
  std::memcpy(&wnd, check->value.data(), sizeof wnd);
  // EWMH check: the root names a window, and that window's own property must name itself. A root
  // property left behind after its window is gone gets no reply here and yields false.
  const auto self = GetProperty(wnd, "_NET_SUPPORTING_WM_CHECK");
  return self && self->value == check->value;
}

std::uint32_t XTestClient::ActiveWindow() {
  const auto active = GetProperty(root_, "_NET_ACTIVE_WINDOW");
  if (!active || active->value.size() < 4) return XCB_WINDOW_NONE;
  std::uint32_t wnd = XCB_WINDOW_NONE;
  std::memcpy(&wnd, active->value.data(), sizeof wnd);
  return wnd;
}

void XTestClient::SendToRoot(xcb_window_t wnd, xcb_atom_t type, const std::vector<std::uint32_t>& data) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = wnd;
  event.type = type;
  // A client message holds at most five 32-bit items; extra items are dropped and missing ones
  // stay zero.
  for (std::size_t i = 0; i < data.size() && i < 5; ++i) event.data.data32[i] = data[i];
  xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  Sync();
}

void XTestClient::Activate(xcb_window_t wnd) {
  if (!WindowManagerRuns()) {
    Focus(wnd);
    return;
  }
  // Source 2: a pager acting for the user, which focus-stealing prevention lets through.
  SendToRoot(wnd, Atom("_NET_ACTIVE_WINDOW"), {2, XCB_CURRENT_TIME, 0});
  if (!WaitUntil([&] { return ActiveWindow() == wnd; })) throw std::runtime_error("window manager did not activate");
}

void XTestClient::Focus(xcb_window_t wnd) {
  // Revert-to PointerRoot: if wnd becomes unviewable, the focus falls back to the root under the
  // pointer.
  xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, wnd, XCB_CURRENT_TIME);
  Sync();
}

// ICCCM: WM_CHANGE_STATE with IconicState sent to the root asks the window manager to iconify; no
// wait for the result follows.
void XTestClient::Iconify(xcb_window_t wnd) { SendToRoot(wnd, Atom("WM_CHANGE_STATE"), {kIconic}); }

void XTestClient::Sync() {
  // X handles a connection's requests in order, so this reply arrives only after every earlier
  // request is done; its content is not used.
  Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  // Events for our windows are of no interest; drop them so they do not pile up.
  while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) std::free(event);
}

}  // namespace tavrel::testing
