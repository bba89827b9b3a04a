#pragma once
// What the end-to-end tests' line-driven X clients (test_window.cpp, property_load.cpp) share: the one
// connection, atoms by name, a round trip to the server, and the loop that answers every command.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::e2e {

inline xcb_connection_t* g_conn = nullptr;

inline xcb_atom_t Atom(std::string_view name) {
  auto cookie = xcb_intern_atom(g_conn, 0, static_cast<uint16_t>(name.size()), name.data());
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(g_conn, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// Returns once the server has processed every request sent before.
inline void Sync() { std::free(xcb_get_input_focus_reply(g_conn, xcb_get_input_focus(g_conn), nullptr)); }

// Reads commands from standard input, one a line, until "quit" or its end, and answers each with a line:
// what handle returns, or "ok" once the server has processed the command when it returns nothing. Then
// closes the connection.
inline int ServeCommands(const std::function<std::optional<std::string>(const std::string& line)>& handle) {
  std::string line;
  while (std::getline(std::cin, line) && line != "quit") {
    std::optional<std::string> answer = handle(line);
    if (!answer) {
      Sync();
      answer = "ok";
    }
    std::printf("%s\n", answer->c_str());
    std::fflush(stdout);
  }
  xcb_disconnect(g_conn);
  return 0;
}

}  // namespace tavrel::e2e
