// Which spellings of $DISPLAY name the same display, and so share one running copy.
#include "platform/display_identity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/linux/x_display_identity.h"

namespace tavrel::platform {
namespace {

struct DisplayCase {
  const char* name;
  std::optional<std::string> identity;
};

TEST(XDisplayIdentityTest, SpellingsOfOneDisplayMeet) {
  const DisplayCase cases[] = {
      {":0", ":0"},
      {":0.1", ":0"},
      {":00", ":0"},
      {"unix:0", ":0"},
      {"localhost:0", ":0"},
      {"LocalHost:0.0", ":0"},
      {"127.0.0.1:0", ":0"},
      {"[::1]:0", ":0"},
      {"::1:0", ":0"},
      {"unix/:0", ":0"},
      {"tcp/localhost:0", ":0"},
      {":10", ":10"},
      {":1", ":1"},
      {"Other.Example:2.3", "other.example:2"},
      {"tcp/other.example:2", "other.example:2"},
      {"other.example:0", "other.example:0"},
      // Forms that name no host and number stand for themselves.
      {"/tmp/.X11-unix/X0", "/tmp/.X11-unix/X0"},
      {"garbage", "garbage"},
      {":", ":"},
      {":x", ":x"},
      {":0.x", ":0.x"},
      {"", std::nullopt},
  };
  for (const DisplayCase& c : cases) EXPECT_EQ(XDisplayIdentity(c.name), c.identity) << c.name;
}

TEST(XDisplayIdentityTest, ComesFromTheDisplayVariable) {
  const char* saved = std::getenv("DISPLAY");
  const std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("DISPLAY", "localhost:7.1", 1);
  EXPECT_EQ(CurrentDisplayIdentity(), ":7");
  ::setenv("DISPLAY", "", 1);
  EXPECT_EQ(CurrentDisplayIdentity(), std::nullopt);
  ::unsetenv("DISPLAY");
  EXPECT_EQ(CurrentDisplayIdentity(), std::nullopt);
  if (restore) ::setenv("DISPLAY", restore->c_str(), 1);
}

}  // namespace
}  // namespace tavrel::platform
