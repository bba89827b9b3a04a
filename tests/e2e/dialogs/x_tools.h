#pragma once
// Running the X command-line tools (xdotool, import) against the private display of a test, and pointing
// DISPLAY at that display for the dialog client.
#include <optional>
#include <string>
#include <vector>

namespace tavrel::e2e {

// Runs a program to its end with DISPLAY as it is now; its standard output, or nothing when it could not
// run or failed.
std::optional<std::string> RunTool(const std::vector<std::string>& argv);

// Sets DISPLAY (and keeps GTK from looking for session services that a bare test machine does not have)
// while it lives; puts the old DISPLAY back. display nullptr unsets it.
class ScopedDisplay {
 public:
  explicit ScopedDisplay(const char* display);
  ~ScopedDisplay();
  ScopedDisplay(const ScopedDisplay&) = delete;
  ScopedDisplay& operator=(const ScopedDisplay&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace tavrel::e2e
