#pragma once
// What this program reads from sway's JSON: the windows of the tree with their own titles, the focused
// one, and the window events. Pure functions over the texts sway sends, so they are tested without sway.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::platform::sway {

// One window (a view: a container that holds a program's surface, native or XWayland).
struct SwayWindow {
  std::string name;          // the window's own title, as the program set it; never the formatted one
  std::string app_id;        // native windows; empty for XWayland ones
  std::string window_class;  // XWayland windows; empty for native ones
};

struct SwayTree {
  std::map<std::uint64_t, SwayWindow> windows;  // by con_id
  std::uint64_t focused = 0;                    // the focused window's con_id; 0 when the focus is not on one
};

// What a window event asks of the tree we keep.
struct WindowEvent {
  enum class Change { kFocus, kTitle, kClose, kOther };
  Change change = Change::kOther;
  std::uint64_t id = 0;
  SwayWindow window;
};

// Throw std::invalid_argument with a short reason for a text that is not the JSON expected.
SwayTree ParseTree(std::string_view json);
WindowEvent ParseWindowEvent(std::string_view json);
// The reply to a single command: its error text, or std::nullopt when it succeeded.
std::optional<std::string> CommandFailure(std::string_view json);
// The text of the main configuration file in the reply to get_config.
std::string ConfigText(std::string_view json);
// True when every command of a subscribe reply succeeded.
bool Subscribed(std::string_view json);

}  // namespace tavrel::platform::sway
