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

// The variable's value, put back when the scope ends.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) value_ = value;
  }
  ~SavedVariable() {
    if (value_) {
      ::setenv(name_, value_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> value_;
};

TEST(XDisplayIdentityTest, ComesFromTheDisplayVariable) {
  const SavedVariable sway_socket("SWAYSOCK");
  ::unsetenv("SWAYSOCK");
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

// Under sway one copy serves the whole sway, XWayland's display included: the block is keyed by its socket.
TEST(XDisplayIdentityTest, UnderSwayTheSocketIsTheIdentity) {
  const SavedVariable sway_socket("SWAYSOCK");
  const SavedVariable display("DISPLAY");
  ::setenv("DISPLAY", ":0", 1);
  ::setenv("SWAYSOCK", "/run/user/1000/sway-ipc.1000.42.sock", 1);
  EXPECT_EQ(CurrentDisplayIdentity(), "sway:/run/user/1000/sway-ipc.1000.42.sock");
  ::setenv("SWAYSOCK", "", 1);
  EXPECT_EQ(CurrentDisplayIdentity(), ":0");
}

}  // namespace
}  // namespace tavrel::platform
