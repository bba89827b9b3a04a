#pragma once
// A private X server (Xvfb on a free display) for tests, optionally with the openbox window manager,
// started by the one private desktop starter (tests/support/private_desktop.py) as a helper process.
// Never touches the caller's $DISPLAY.
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "platform/linux/unique_fd.h"

namespace tavrel::testing {

class PrivateXServer {
 public:
  enum class WindowManager { kNone, kOpenbox };

  // Starts the server (and the window manager, waiting until it manages windows); throws
  // std::runtime_error with the starter's reason when either does not come up.
  explicit PrivateXServer(WindowManager wm = WindowManager::kNone);
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // ":N"
  const std::string& Display() const { return display_; }
  bool HasWindowManager() const { return has_wm_; }
  // Ends the server abruptly (SIGKILL), as a crash would, and waits until it is gone.
  void Kill();

 private:
  pid_t starter_pid_ = -1;
  platform::UniqueFd reports_;  // the starter's standard output: the display, then "gone" after a Kill
  std::filesystem::path log_;   // its standard error
  bool has_wm_ = false;
  bool killed_ = false;
  std::string display_;
};

}  // namespace tavrel::testing
