#pragma once
// The identity of an X display name, exposed for tests.
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::platform {

// "[protocol/][host]:number[.screen]" as "host:number": the protocol and the screen are dropped, the
// number loses its leading zeros, the host is lower-cased, and every name of the local machine that X
// reaches without a host lookup ("", "unix", "localhost", "127.0.0.1", "::1") becomes "". So ":0",
// ":0.1", "unix:0", "localhost:0" and "tcp/localhost:00" are one display, "otherhost:0" another. A
// name of another form (a socket path, a name without a number) stands for itself, whole. Empty
// names no display: std::nullopt.
std::optional<std::string> XDisplayIdentity(std::string_view display_name);

}  // namespace tavrel::platform
