// An X client that looks at and takes selections, for the end-to-end tests of the display's claim.
// Driven line by line on standard input:
//   owner NAME   prints "none", or the owner's window as "0xID" followed by the process id its
//                _TAVREL_CLAIM mark names (0 without a mark)
//   take NAME    owns the selection NAME with an unmapped window of its own, as any client may
//   kill NAME    ends the connection of the selection's owner at the server (XKillClient)
//   convert NAME asks the owner for the selection as STRING and prints "refused" (property None),
//                "answered", or "no answer" when nothing came within two seconds
//   quit
// Every command is answered with a line once the server has processed it.
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "tests/e2e/tavrel/x_line_client.h"

namespace {

using tavrel::e2e::Atom;
using tavrel::e2e::g_conn;

xcb_window_t g_root = 0;

xcb_window_t OwnerWindow(const std::string& name) {
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(g_conn, xcb_get_selection_owner(g_conn, Atom(name)), nullptr);
  const xcb_window_t owner = reply ? reply->owner : 0;
  std::free(reply);
  return owner;
}

std::string Owner(const std::string& name) {
  const xcb_window_t owner = OwnerWindow(name);
  if (owner == 0) return "none";
  std::uint32_t pid = 0;
  xcb_get_property_reply_t* mark = xcb_get_property_reply(
      g_conn, xcb_get_property(g_conn, 0, owner, Atom("_TAVREL_CLAIM"), XCB_ATOM_CARDINAL, 0, 2), nullptr);
  if (mark && mark->format == 32 && xcb_get_property_value_length(mark) == 8)
    std::memcpy(&pid, static_cast<const char*>(xcb_get_property_value(mark)) + 4, sizeof pid);
  std::free(mark);
  char text[48];
  std::snprintf(text, sizeof text, "0x%x %u", static_cast<unsigned>(owner), static_cast<unsigned>(pid));
  return text;
}

void Take(const std::string& name) {
  const xcb_window_t window = xcb_generate_id(g_conn);
  xcb_create_window(g_conn, XCB_COPY_FROM_PARENT, window, g_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_set_selection_owner(g_conn, window, Atom(name), XCB_CURRENT_TIME);
}

std::string Convert(const std::string& name) {
  const xcb_window_t requestor = xcb_generate_id(g_conn);
  xcb_create_window(g_conn, XCB_COPY_FROM_PARENT, requestor, g_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_convert_selection(g_conn, requestor, Atom(name), XCB_ATOM_STRING, Atom("_TAVREL_TEST_CONVERSION"),
                        XCB_CURRENT_TIME);
  xcb_flush(g_conn);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::string answer = "no answer";
  while (answer == "no answer" && std::chrono::steady_clock::now() < deadline) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(g_conn)) {
      if ((event->response_type & 0x7F) == XCB_SELECTION_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify->requestor == requestor) answer = notify->property == XCB_NONE ? "refused" : "answered";
      }
      std::free(event);
    }
    pollfd fd{xcb_get_file_descriptor(g_conn), POLLIN, 0};
    if (answer == "no answer") ::poll(&fd, 1, 50);
  }
  xcb_destroy_window(g_conn, requestor);
  return answer;
}

}  // namespace

int main() {
  g_conn = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(g_conn)) return 1;
  g_root = xcb_setup_roots_iterator(xcb_get_setup(g_conn)).data->root;
  return tavrel::e2e::ServeCommands([](const std::string& line) -> std::optional<std::string> {
    std::istringstream in(line);
    std::string command;
    std::string name;
    in >> command >> name;
    if (command == "owner") return Owner(name);
    if (command == "take") {
      Take(name);
      return std::nullopt;
    }
    if (command == "convert") return Convert(name);
    if (command == "kill") {
      const xcb_window_t owner = OwnerWindow(name);
      if (owner == 0) return "none";
      xcb_kill_client(g_conn, owner);
      return std::nullopt;
    }
    return "unknown command";
  });
}
