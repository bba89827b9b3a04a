// A top-level X window for the end-to-end tests, driven line by line on standard input:
//   title TEXT   sets the title (_NET_WM_NAME and WM_NAME, or WM_NAME alone with --wm-name-only)
//   twice MICROSECONDS FIRST SECOND
//                sets the title to FIRST and that many microseconds later to SECOND, as terminals do
//   wmname TYPE HEX
//                sets WM_NAME alone to the bytes HEX of type TYPE (e.g. COMPOUND_TEXT)
//   apart MICROSECONDS TEXT
//                sets the title in two requests as toolkits do, WM_NAME first and _NET_WM_NAME that many
//                microseconds later
//   withdraw     withdraws the window, as a program hiding to the tray does (ICCCM: unmap, then a
//                synthetic UnmapNotify to the root)
//   show         maps the window again
//   iconify      asks the window manager to iconify (minimise) the window
//   activate     asks the window manager to activate the window (_NET_ACTIVE_WINDOW), or takes the
//                input focus when no window manager runs
//   get          prints "net=HEX wm=HEX" (the two title properties as hex bytes, "-" when absent)
//   active       prints "yes" when the window is the active one (_NET_ACTIVE_WINDOW with a window
//                manager, the input focus without one), else "no"
//   managed      prints "yes" when a window manager has taken the window on (WM_STATE Normal), else "no"
//   quit
// Every command is answered with a line once the server has processed it. Prints "window 0xID" first.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/tavrel/x_line_client.h"

namespace {

using tavrel::e2e::Atom;
using tavrel::e2e::g_conn;
using tavrel::e2e::Sync;

xcb_window_t g_window;
xcb_window_t g_root;

bool HasWindowManager() {
  bool wm = false;
  auto cookie = xcb_get_property(g_conn, 0, g_root, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
  if (xcb_get_property_reply_t* reply = xcb_get_property_reply(g_conn, cookie, nullptr)) {
    wm = xcb_get_property_value_length(reply) == 4;
    free(reply);
  }
  return wm;
}

std::string Hex(xcb_atom_t property) {
  auto cookie = xcb_get_property(g_conn, 0, g_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 65536);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(g_conn, cookie, nullptr);
  std::string out = "-";
  if (reply && reply->type != XCB_ATOM_NONE) {
    out.clear();
    auto* bytes = static_cast<const unsigned char*>(xcb_get_property_value(reply));
    int n = xcb_get_property_value_length(reply);
    char hex[3];
    for (int i = 0; i < n; ++i) {
      std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
      out += hex;
    }
  }
  free(reply);
  return out;
}

// The type of a property of the window by name, or "-" when it has none.
std::string TypeName(xcb_atom_t property) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      g_conn, xcb_get_property(g_conn, 0, g_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
  if (!reply) return "-";
  const xcb_atom_t type = reply->type;
  free(reply);
  if (type == XCB_ATOM_NONE) return "-";
  xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(g_conn, xcb_get_atom_name(g_conn, type), nullptr);
  if (!name) return "?";
  std::string text(xcb_get_atom_name_name(name), static_cast<std::size_t>(xcb_get_atom_name_name_length(name)));
  free(name);
  return text;
}

// UTF-8 characters up to U+00FF as Latin-1 bytes (the tests use no others).
std::string Latin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if ((byte & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      out += static_cast<char>(((byte & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // --wm-name-only: the title in WM_NAME only, as STRING; --latin1 beside it: its bytes in Latin-1.
  int next = 1;
  const bool wm_name_only = argc > next && std::strcmp(argv[next], "--wm-name-only") == 0;
  if (wm_name_only) ++next;
  const bool latin1 = wm_name_only && argc > next && std::strcmp(argv[next], "--latin1") == 0;
  if (latin1) ++next;
  std::string title = argc > next ? argv[next] : "";
  g_conn = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(g_conn)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(g_conn)).data;
  g_root = screen->root;
  g_window = xcb_generate_id(g_conn);
  xcb_create_window(g_conn, XCB_COPY_FROM_PARENT, g_window, g_root, 10, 10, 300, 200, 1, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, 0, nullptr);
  const xcb_atom_t net_wm_name = Atom("_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom("UTF8_STRING");
  const xcb_atom_t net_active = Atom("_NET_ACTIVE_WINDOW");
  auto set_title = [&](const std::string& text) {
    auto len = static_cast<uint32_t>(text.size());
    if (wm_name_only) {
      const std::string bytes = latin1 ? Latin1(text) : text;
      xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, g_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                          static_cast<uint32_t>(bytes.size()), bytes.data());
    } else {
      xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, g_window, net_wm_name, utf8, 8, len, text.data());
      xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, g_window, XCB_ATOM_WM_NAME, utf8, 8, len, text.data());
    }
  };
  set_title(title);
  xcb_map_window(g_conn, g_window);
  Sync();
  std::printf("window 0x%x\n", g_window);
  std::fflush(stdout);

  return tavrel::e2e::ServeCommands([&](const std::string& line) -> std::optional<std::string> {
    if (line.rfind("title ", 0) == 0) {
      set_title(line.substr(6));
    } else if (line.rfind("twice ", 0) == 0) {
      std::istringstream words(line.substr(6));
      long micros = 0;
      std::string first, second;
      words >> micros >> first >> second;
      set_title(first);
      xcb_flush(g_conn);
      std::this_thread::sleep_for(std::chrono::microseconds(micros));
      set_title(second);
    } else if (line.rfind("wmname ", 0) == 0) {
      std::istringstream words(line.substr(7));
      std::string type, hex;
      words >> type >> hex;
      const std::string bytes = FromHex(hex);
      xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, g_window, XCB_ATOM_WM_NAME, Atom(type), 8,
                          static_cast<uint32_t>(bytes.size()), bytes.data());
    } else if (line.rfind("apart ", 0) == 0) {
      std::istringstream words(line.substr(6));
      long micros = 0;
      std::string text;
      words >> micros >> text;
      const auto len = static_cast<uint32_t>(text.size());
      xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, g_window, XCB_ATOM_WM_NAME, utf8, 8, len, text.data());
      Sync();
      std::this_thread::sleep_for(std::chrono::microseconds(micros));
      xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, g_window, net_wm_name, utf8, 8, len, text.data());
    } else if (line == "withdraw") {
      xcb_unmap_window(g_conn, g_window);
      xcb_unmap_notify_event_t event{};
      event.response_type = XCB_UNMAP_NOTIFY;
      event.event = g_root;
      event.window = g_window;
      xcb_send_event(g_conn, 0, g_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&event));
    } else if (line == "show") {
      xcb_map_window(g_conn, g_window);
    } else if (line == "iconify") {
      xcb_client_message_event_t event{};
      event.response_type = XCB_CLIENT_MESSAGE;
      event.format = 32;
      event.window = g_window;
      event.type = Atom("WM_CHANGE_STATE");
      event.data.data32[0] = 3;  // IconicState
      xcb_send_event(g_conn, 0, g_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&event));
    } else if (line == "activate") {
      if (HasWindowManager()) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = g_window;
        event.type = net_active;
        event.data.data32[0] = 2;  // from a pager: always honoured
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(g_conn, 0, g_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
      } else {
        xcb_set_input_focus(g_conn, XCB_INPUT_FOCUS_POINTER_ROOT, g_window, XCB_CURRENT_TIME);
      }
    } else if (line == "active") {
      xcb_window_t active = XCB_WINDOW_NONE;
      if (HasWindowManager()) {
        auto cookie = xcb_get_property(g_conn, 0, g_root, net_active, XCB_ATOM_WINDOW, 0, 1);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(g_conn, cookie, nullptr)) {
          if (xcb_get_property_value_length(reply) == 4)
            active = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
          free(reply);
        }
      } else if (auto* focus = xcb_get_input_focus_reply(g_conn, xcb_get_input_focus(g_conn), nullptr)) {
        active = focus->focus;
        free(focus);
      }
      return active == g_window ? "yes" : "no";
    } else if (line == "managed") {
      bool managed = false;
      const xcb_atom_t wm_state = Atom("WM_STATE");
      auto cookie = xcb_get_property(g_conn, 0, g_window, wm_state, wm_state, 0, 2);
      if (xcb_get_property_reply_t* reply = xcb_get_property_reply(g_conn, cookie, nullptr)) {
        managed =
            xcb_get_property_value_length(reply) >= 4 && *static_cast<uint32_t*>(xcb_get_property_value(reply)) == 1;
        free(reply);
      }
      return managed ? "yes" : "no";
    } else if (line == "get") {
      return "net=" + Hex(net_wm_name) + " wm=" + Hex(XCB_ATOM_WM_NAME);
    } else if (line == "types") {
      return "net=" + TypeName(net_wm_name) + " wm=" + TypeName(XCB_ATOM_WM_NAME);
    }
    return std::nullopt;
  });
}
