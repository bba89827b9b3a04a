#pragma once
// An ordinary X client for tests: makes top-level windows, titles them the way applications do,
// activates them, and reads properties back. Talks to the server over its own connection.
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/wait_until.h"

namespace tavrel::testing {

class XTestClient {
 public:
  // Where a window keeps its title.
  enum class TitleKind {
    kNetWmName,   // _NET_WM_NAME (UTF8_STRING), with WM_NAME as a legacy copy
    kWmNameOnly,  // WM_NAME as UTF8_STRING only
  };
  struct Property {
    std::string type;  // the type atom's name
    std::string value;
    int format = 8;
  };
  // ICCCM window states.
  static constexpr std::uint32_t kWithdrawn = 0;
  static constexpr std::uint32_t kNormal = 1;
  static constexpr std::uint32_t kIconic = 3;

  // Throws std::runtime_error when the display cannot be opened.
  explicit XTestClient(const std::string& display);
  ~XTestClient();
  XTestClient(const XTestClient&) = delete;
  XTestClient& operator=(const XTestClient&) = delete;

  xcb_window_t Root() const { return root_; }
  xcb_atom_t Atom(std::string_view name);

  // An unmapped window; parent XCB_WINDOW_NONE means a top-level window.
  xcb_window_t CreateWindow(std::string_view title, TitleKind kind = TitleKind::kNetWmName,
                            xcb_window_t parent = XCB_WINDOW_NONE);
  // A property as a test sets it, with the items of a 16- or 32-bit format in this machine's byte order.
  struct Setting {
    std::string property;
    std::string type;
    int format = 8;
    std::string bytes;
  };
  // count unmapped top-level windows, each given the same properties: a crowded display, made with one
  // wait for the server in all.
  std::vector<xcb_window_t> CreateWindows(std::size_t count, const std::vector<Setting>& settings);
  // Creates and maps a top-level window and waits until it is viewable (and, with a window manager,
  // managed and given the focus, as openbox does with every new window).
  xcb_window_t ShowWindow(std::string_view title, TitleKind kind = TitleKind::kNetWmName);
  void Map(xcb_window_t wnd);
  void Unmap(xcb_window_t wnd);
  void Destroy(xcb_window_t wnd);

  // The window retitling itself.
  void SetTitle(xcb_window_t wnd, std::string_view title, TitleKind kind);
  // Any 8-bit text property, e.g. WM_NAME as STRING or COMPOUND_TEXT.
  void SetTextProperty(xcb_window_t wnd, std::string_view property, std::string_view type, std::string_view bytes);
  // Any property, with the items of a 16- or 32-bit format in this machine's byte order.
  void SetProperty(xcb_window_t wnd, std::string_view property, std::string_view type, int format,
                   std::string_view bytes);
  void SetCardinals(xcb_window_t wnd, std::string_view property, std::string_view type,
                    const std::vector<std::uint32_t>& values);
  void DeleteProperty(xcb_window_t wnd, std::string_view property);
  std::optional<Property> GetProperty(xcb_window_t wnd, std::string_view property);
  // The ICCCM state the window manager recorded, if any.
  std::optional<std::uint32_t> WmState(xcb_window_t wnd);

  bool WindowManagerRuns();
  // With a window manager: asks it to activate wnd (as a pager would) and waits until it has; without
  // one: gives wnd the input focus.
  void Activate(xcb_window_t wnd);
  // The root's _NET_ACTIVE_WINDOW, or XCB_WINDOW_NONE.
  std::uint32_t ActiveWindow();
  // Sets the input focus directly (XCB_INPUT_FOCUS_POINTER_ROOT and XCB_WINDOW_NONE allowed).
  void Focus(xcb_window_t wnd);
  // Asks the window manager to iconify wnd.
  void Iconify(xcb_window_t wnd);
  // Waits until the server has handled everything sent so far.
  void Sync();

 private:
  void SendToRoot(xcb_window_t wnd, xcb_atom_t type, const std::vector<std::uint32_t>& data);

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = XCB_WINDOW_NONE;
};

}  // namespace tavrel::testing
