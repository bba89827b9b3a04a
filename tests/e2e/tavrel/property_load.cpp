// An X client that puts huge properties on windows, as a careless or hostile one could, for the
// end-to-end tests. Driven line by line on standard input:
//   title 0xID MIB           gives window 0xID a _NET_WM_NAME (UTF8_STRING) of MIB MiB
//   records COUNT KIB TYPE   makes COUNT unmapped windows, each carrying a _TAVREL_TITLE_RECORD of the
//                            type named TYPE, format 8, KIB KiB of garbage
//   carrying                 prints how many of the windows made still carry their record
//   length 0xID              prints the length in bytes of window 0xID's _NET_WM_NAME
//   quit
// Every command is answered with a line once the server has processed it. The windows made live as
// long as the program.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/tavrel/x_line_client.h"

namespace {

using tavrel::e2e::Atom;
using tavrel::e2e::g_conn;
using tavrel::e2e::Sync;

// A property longer than one request takes is built by appending pieces that fit.
void SetHugeProperty(xcb_window_t wnd, xcb_atom_t property, xcb_atom_t type, std::size_t bytes, char fill) {
  const std::size_t request_bytes = std::size_t{xcb_get_maximum_request_length(g_conn)} * 4;
  const std::size_t piece = (request_bytes - 64) / 4 * 4;
  const std::string chunk(piece, fill);
  xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, wnd, property, type, 8, 0, nullptr);
  for (std::size_t done = 0; done < bytes; done += piece) {
    const std::size_t now = std::min(piece, bytes - done);
    xcb_change_property(g_conn, XCB_PROP_MODE_APPEND, wnd, property, type, 8, static_cast<uint32_t>(now), chunk.data());
    Sync();
  }
}

}  // namespace

int main() {
  g_conn = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(g_conn)) return 1;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(g_conn)).data->root;
  const xcb_atom_t record = Atom("_TAVREL_TITLE_RECORD");
  std::vector<xcb_window_t> made;

  return tavrel::e2e::ServeCommands([&](const std::string& line) -> std::optional<std::string> {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "title") {
      std::string id;
      std::size_t mib = 0;
      words >> id >> mib;
      const auto wnd = static_cast<xcb_window_t>(std::strtoul(id.c_str(), nullptr, 16));
      SetHugeProperty(wnd, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), mib << 20, 'x');
    } else if (command == "records") {
      std::size_t count = 0;
      std::size_t kib = 0;
      std::string type;
      words >> count >> kib >> type;
      const std::string garbage(kib << 10, '\x7F');
      const xcb_atom_t type_atom = Atom(type);
      for (std::size_t i = 0; i < count; ++i) {
        const xcb_window_t wnd = xcb_generate_id(g_conn);
        xcb_create_window(g_conn, XCB_COPY_FROM_PARENT, wnd, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, wnd, record, type_atom, 8,
                            static_cast<uint32_t>(garbage.size()), garbage.data());
        made.push_back(wnd);
        Sync();
      }
    } else if (command == "carrying") {
      std::size_t carrying = 0;
      for (const xcb_window_t wnd : made) {
        auto cookie = xcb_get_property(g_conn, 0, wnd, record, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(g_conn, cookie, nullptr)) {
          if (reply->type != XCB_ATOM_NONE) ++carrying;
          std::free(reply);
        }
      }
      return std::to_string(carrying);
    } else if (command == "length") {
      std::string id;
      words >> id;
      const auto wnd = static_cast<xcb_window_t>(std::strtoul(id.c_str(), nullptr, 16));
      auto cookie = xcb_get_property(g_conn, 0, wnd, Atom("_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
      std::uint32_t length = 0;
      if (xcb_get_property_reply_t* reply = xcb_get_property_reply(g_conn, cookie, nullptr)) {
        length = reply->bytes_after;
        std::free(reply);
      }
      return std::to_string(length);
    }
    return std::nullopt;
  });
}
