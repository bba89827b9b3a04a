#pragma once
// A private X server (Xvfb on a free display, picked with -displayfd) for tests, optionally with the
// openbox window manager. Never touches the caller's $DISPLAY.
#include <sys/types.h>

#include <string>

namespace tavrel::testing {

class PrivateXServer {
 public:
  enum class WindowManager { kNone, kOpenbox };

  // Starts the server (and the window manager, waiting until it has taken over the screen);
  // throws std::runtime_error when either does not come up.
  explicit PrivateXServer(WindowManager wm = WindowManager::kNone);
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // ":N"
  const std::string& Display() const { return display_; }
  bool HasWindowManager() const { return wm_pid_ > 0; }
  // Ends the server abruptly (SIGKILL), as a crash would, and waits until it is gone.
  void Kill();

 private:
  void StartXvfb();
  void StartOpenbox();
  void CleanUpDisplayFiles() const;

  pid_t xvfb_pid_ = -1;
  pid_t wm_pid_ = -1;
  int number_ = -1;
  std::string display_;
};

}  // namespace tavrel::testing
