// Which desktop the environment of a launch chooses, and the base format sway windows go back to.
#include "platform/linux/desktop_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tavrel::platform {
namespace {

using Environment = std::map<std::string, std::string>;

// Builds the lookup that ChooseDesktop and SwayBaseFormat take. A name in the map gives its value,
// and any other name gives nullptr, so an unset variable and an empty one stay distinct. The
// lambda holds a reference to the map, so the map must live as long as the calls.
std::function<const char*(const char*)> LookUp(const Environment& environment) {
  return [&environment](const char* name) {
    const auto found = environment.find(name);
    return found != environment.end() ? found->second.c_str() : nullptr;
  };
}

// One row: the environment given, then the kind, sway socket and desktop name the choice must
// report. Empty strings stand for fields left empty.
struct ChoiceCase {
  Environment environment;
  DesktopChoice::Kind kind;
  const char* sway_socket;
  const char* desktop_name;
};

TEST(DesktopChoiceTest, SwayThenOtherWaylandThenX11) {
  using Kind = DesktopChoice::Kind;
  // The rows give the order: a non-empty SWAYSOCK means sway. Otherwise WAYLAND_DISPLAY with a
  // non-empty DISPLAY is XWayland only, and WAYLAND_DISPLAY without one is Wayland without X.
  // Anything else, an empty SWAYSOCK included, is X11.
  const ChoiceCase cases[] = {
      {{{"DISPLAY", ":0"}}, Kind::kX11, "", ""},
      {{}, Kind::kX11, "", ""},
      // sway wherever its socket is named, whatever else is set (XWayland's DISPLAY too).
      {{{"SWAYSOCK", "/run/user/1000/sway-ipc.1000.42.sock"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":0"}},
       Kind::kSway,
       "/run/user/1000/sway-ipc.1000.42.sock",
       ""},
      {{{"SWAYSOCK", "/s"}}, Kind::kSway, "/s", ""},
      {{{"SWAYSOCK", ""}, {"DISPLAY", ":0"}}, Kind::kX11, "", ""},
      // i3 names its socket too, but it is an X11 window manager.
      {{{"I3SOCK", "/tmp/i3"}, {"DISPLAY", ":0"}}, Kind::kX11, "", ""},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
       Kind::kXWaylandOnly,
       "",
       "GNOME"},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}}, Kind::kXWaylandOnly, "", ""},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "KDE"}}, Kind::kWaylandWithoutX, "", "KDE"},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}, Kind::kWaylandWithoutX, "", ""},
  };
  for (const ChoiceCase& c : cases) {
    std::string trace;
    // The environment is joined into the trace, e.g. "DISPLAY=:0 ", so a failing row names its
    // variables.
    for (const auto& [name, value] : c.environment) trace += name + "=" + value + " ";
    SCOPED_TRACE(trace);
    const DesktopChoice choice = ChooseDesktop(LookUp(c.environment));
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.sway_socket, c.sway_socket);
    EXPECT_EQ(choice.desktop_name, c.desktop_name);
  }
}

// An unset and an empty TAVREL_SWAY_TITLE_FORMAT both fall back to "%title"; any other value is
// used exactly as given.
TEST(DesktopChoiceTest, TheBaseFormatIsTheUsersOwnWhenNamed) {
  EXPECT_EQ(SwayBaseFormat(LookUp({})), "%title");
  EXPECT_EQ(SwayBaseFormat(LookUp({{"TAVREL_SWAY_TITLE_FORMAT", ""}})), "%title");
  EXPECT_EQ(SwayBaseFormat(LookUp({{"TAVREL_SWAY_TITLE_FORMAT", "%title (%app_id)"}})), "%title (%app_id)");
}

}  // namespace
}  // namespace tavrel::platform
