#pragma once
// Titles as the X11 desktop reads and writes them: read through the property cache, written through
// the title keeper, which keeps each window's own title for its way back.
#include <xcb/xcb.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/x11_connection.h"
#include "platform/window_system.h"

namespace tavrel::platform::x11 {

// The title of wnd as UTF-8, as WindowSystem::GetWindowText promises it; empty for none or a window
// that has gone.
std::string ReadWindowTitle(Connection& connection, xcb_window_t wnd);
// inserted: our text in text, empty for the window's own title; expected: the caption the window must
// still show for the write to be made, none to write whatever it shows.
TitleWrite WriteWindowTitle(Connection& connection, xcb_window_t wnd, std::optional<std::string_view> expected,
                            std::string_view text, std::string_view inserted);
// The titles a copy that ended without cleaning up left with its text in them (TitleKeeper::RepairAll).
void RepairWindowTitles(Connection& connection);

}  // namespace tavrel::platform::x11
