#include "platform/win32/win32_event_wait.h"

#include "platform/stop_signals.h"
#include "platform/win32/stop_aware_wait.h"
#include "platform/win32/thread_messages.h"

namespace tavrel::platform {
namespace {

// Set by the hook's callback, which runs on the waiting thread while it takes in its messages.
bool g_windows_changed = false;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD, DWORD) {
  // A name change of the window itself, not of one of its parts (a button, a list item).
  if (event == EVENT_SYSTEM_FOREGROUND || (object == OBJID_WINDOW && child == CHILDID_SELF)) g_windows_changed = true;
}

}  // namespace

Win32EventWait::Win32EventWait(bool watch_windows)
    : timer_(::CreateWaitableTimerA(nullptr, TRUE, nullptr)), hook_tried_(!watch_windows) {}

Win32EventWait::~Win32EventWait() {
  if (foreground_hook_ != nullptr) ::UnhookWinEvent(foreground_hook_);
  if (name_hook_ != nullptr) ::UnhookWinEvent(name_hook_);
}

void Win32EventWait::Hook() {
  hook_tried_ = true;
  // Out of context: the callbacks come through our own message queue, no code goes into other
  // processes. Our own windows (the stop listener) do not count.
  constexpr DWORD kFlags = WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS;
  foreground_hook_ =
      ::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, &OnWinEvent, 0, 0, kFlags);
  name_hook_ = ::SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, &OnWinEvent, 0, 0, kFlags);
}

bool Win32EventWait::ReportsWindowChanges() {
  // Whether the hooks' events really arrive cannot be told from here: Wine, for one, accepts the hooks
  // but sends this process no foreground event of another one. So the windows are still polled every
  // interval; the hooks only have a change answered sooner.
  return false;
}

Wakening Win32EventWait::Wait(std::uint32_t milliseconds) {
  if (!hook_tried_) Hook();
  if (!timer_) {
    // No timer: a plain pause that a stop cuts short, the windows polled.
    Wakening woke;
    woke.stop = WaitUnlessStopped(nullptr, milliseconds) == WaitEnd::kStopped && StopSignalReceived();
    return woke;
  }
  LARGE_INTEGER due{};
  due.QuadPart = -10000LL * static_cast<LONGLONG>(milliseconds);  // relative, in 100 ns units
  ::SetWaitableTimer(timer_.Get(), &due, 0, nullptr, nullptr, FALSE);
  HANDLE handles[2] = {timer_.Get(), StopEvent()};
  const DWORD count = handles[1] != nullptr ? 2 : 1;
  for (;;) {
    DispatchThreadMessages();
    Wakening woke;
    woke.stop = StopSignalReceived();
    woke.windows_changed = g_windows_changed;
    g_windows_changed = false;
    if (!woke.TimedOut()) return woke;
    const DWORD result = ::MsgWaitForMultipleObjectsEx(count, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (result == WAIT_OBJECT_0 || result == WAIT_FAILED) return woke;
    // The stop event or a message: the next round looks at both.
  }
}

}  // namespace tavrel::platform
