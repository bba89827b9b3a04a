#pragma once
// A private Xvfb (and, when asked, an openbox window manager on it) for one test; the caller's own
// display is never touched. DISPLAY points at the private server while the object lives.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrel::e2e {

// Runs a program to its end with DISPLAY as it is now; its standard output, or nothing when it could not
// run or failed.
std::optional<std::string> RunTool(const std::vector<std::string>& argv);

class PrivateXServer {
 public:
  explicit PrivateXServer(bool with_window_manager);
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  bool ok() const { return ok_; }
  const std::string& display() const { return display_; }
  // Ends the server at once (everything on it loses its connection).
  void Stop();

 private:
  pid_t server_pid_ = -1;
  pid_t window_manager_pid_ = -1;
  std::string display_;
  std::optional<std::string> old_display_;
  bool ok_ = false;
};

}  // namespace tavrel::e2e
