#pragma once
// The running program's wait on Linux: one poll on the X connection, the stop signals' pipe and any
// further descriptor a service adds (a power source's bus connection), with a timeout.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/event_wait.h"
#include "platform/linux/x11_window_system.h"

namespace tavrel::platform {

class PollEventWait final : public EventWait {
 public:
  // Takes what fd has to offer once poll finds it readable (or hung up), and says what changed; it
  // must not block. A power source answers {.power_changed = true} when its state changed.
  using Dispatch = std::function<Wakening()>;

  // desktop must outlive the wait.
  explicit PollEventWait(X11WindowSystem& desktop);

  // Adds a further source to every later wait. fd stays owned by the caller and must stay open for as
  // long as the wait lives.
  void AddSource(int fd, Dispatch dispatch);

  Wakening Wait(std::uint32_t milliseconds) override;
  bool ReportsWindowChanges() override;

 private:
  struct Source {
    int fd;
    Dispatch dispatch;
  };

  X11WindowSystem& desktop_;
  std::vector<Source> sources_;
};

}  // namespace tavrel::platform
