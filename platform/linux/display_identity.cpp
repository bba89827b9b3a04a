// The display of a launch: sway's socket under sway, else $DISPLAY.
#include "platform/display_identity.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/linux/desktop_choice.h"
#include "platform/linux/x_display_identity.h"

namespace tavrel::platform {

namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names by which a client reaches the X server of its own machine.
constexpr std::array<std::string_view, 5> kLocalHosts = {"", "unix", "localhost", "127.0.0.1", "::1"};

}  // namespace

std::optional<std::string> XDisplayIdentity(std::string_view display_name) {
  if (display_name.empty()) return std::nullopt;
  std::string_view rest = display_name;
  if (rest.front() == '/') return std::string(display_name);  // a socket path
  if (const auto slash = rest.find('/'); slash != std::string_view::npos) rest.remove_prefix(slash + 1);
  const auto colon = rest.rfind(':');
  if (colon == std::string_view::npos) return std::string(display_name);
  std::string host(rest.substr(0, colon));
  std::string_view number = rest.substr(colon + 1);
  if (const auto dot = number.find('.'); dot != std::string_view::npos) {
    if (!AllDigits(number.substr(dot + 1))) return std::string(display_name);
    number = number.substr(0, dot);
  }
  if (!AllDigits(number)) return std::string(display_name);
  number.remove_prefix(std::min(number.find_first_not_of('0'), number.size() - 1));
  std::transform(host.begin(), host.end(), host.begin(), LowerAscii);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (std::find(kLocalHosts.begin(), kLocalHosts.end(), host) != kLocalHosts.end()) host.clear();
  return host + ":" + std::string(number);
}

std::optional<std::string> CurrentDisplayIdentity() {
  // Under sway one copy serves every window of that sway, native and XWayland alike; the socket is
  // named by its canonical path, the same however a launch's environment spells it.
  if (const DesktopChoice choice = CurrentDesktopChoice(); choice.kind == DesktopChoice::Kind::kSway) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(choice.sway_socket, ec);
    return "sway:" + (ec ? choice.sway_socket : canonical.string());
  }
  const char* display = std::getenv("DISPLAY");
  return XDisplayIdentity(display != nullptr ? display : "");
}

}  // namespace tavrel::platform
