#pragma once
// The running program's wait on Windows: window events (the foreground moving, a window's name
// changing) through out-of-context WinEvent hooks, the stop event and a waitable timer, all in one
// MsgWaitForMultipleObjects. A stop ends the wait at once.
#include "platform/event_wait.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

namespace tavrel::platform {

class Win32EventWait final : public EventWait {
 public:
  // watch_windows false: no hooks, the wait ends on the stop and the timer alone.
  explicit Win32EventWait(bool watch_windows = true);
  // Removes the hooks.
  ~Win32EventWait() override;
  Win32EventWait(const Win32EventWait&) = delete;
  Win32EventWait& operator=(const Win32EventWait&) = delete;

  // The hooks are set on the first call, on the thread that waits: their events come through its
  // message queue.
  Wakening Wait(std::uint32_t milliseconds) override;
  // False: the windows are polled every interval as well (see the definition for why).
  bool ReportsWindowChanges() override;

 private:
  void Hook();

  UniqueHandle timer_;
  HWINEVENTHOOK foreground_hook_ = nullptr;
  HWINEVENTHOOK name_hook_ = nullptr;
  bool hook_tried_ = false;  // true from the start when the windows are not watched
};

}  // namespace tavrel::platform
