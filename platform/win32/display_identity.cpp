// The display of a launch on Windows is its session: unprefixed object names already live in the
// session's own namespace, so nothing needs to be added to them.
#include "platform/display_identity.h"

namespace tavrel::platform {

std::optional<std::string> CurrentDisplayIdentity() { return std::string(); }

}  // namespace tavrel::platform
