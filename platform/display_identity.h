#pragma once
// Which display a launch belongs to: one copy of the program runs per user and display.
#include <optional>
#include <string>

namespace tavrel::platform {

// The display this launch serves, as a short text that is the same for every way of naming that
// display (the screen is not part of it); std::nullopt when the launch names no display, which makes
// it speak for every display of the user. On Windows: the session, always present and empty, since
// the session's own namespace already keeps the names of other sessions apart.
std::optional<std::string> CurrentDisplayIdentity();

}  // namespace tavrel::platform
