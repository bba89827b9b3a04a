#pragma once
// Reading and writing another program's window title without being held by that program: a title is
// read from what the system keeps for the window (no message goes to it), and written with a bounded
// wait, so that a program that stops answering cannot stop us too.
#include <cstdint>
#include <map>
#include <string>

#include "platform/win32/windows_api.h"

namespace tavrel::platform {

// How long a write waits for the window's thread to take the title: well under the refresh interval,
// so that a stop is still answered within a second.
inline constexpr UINT kTitleWriteWaitMs = 200;

// What a WM_SETTEXT sent with a bounded wait came to.
enum class SetTextOutcome {
  kTaken,
  kRefused,   // the window has gone, or its procedure said no
  kNoAnswer,  // the window's thread did not take it in time (it may still take it later)
};

// GetWindowTextW, which for another process's window answers from the system's copy of the title
// instead of sending WM_GETTEXT. Without GetWindowTextLengthW, which may ask the window itself: the
// buffer grows until the title fits. Empty for a window that has gone.
std::wstring ReadWindowTitle(HWND window);

// WM_SETTEXT through SendMessageTimeoutW with SMTO_ABORTIFHUNG (a window the system already knows to
// be hung is not waited for at all) and SMTO_BLOCK (none of our own code runs in the middle of a
// write; a window that sends back to us while taking its title costs the bounded wait, no more).
SetTextOutcome WriteWindowTitle(HWND window, const std::wstring& title);

// Windows that did not take a write in time: each is asked once with a WM_NULL whose answer comes
// back through this thread's message queue (SendMessageCallbackW), and is left out until it answers.
class SilentWindows {
 public:
  SilentWindows() = default;
  ~SilentWindows();
  SilentWindows(const SilentWindows&) = delete;
  SilentWindows& operator=(const SilentWindows&) = delete;

  // True while window has not answered since it was added; a window that has gone is dropped.
  bool Contains(HWND window);
  void Add(HWND window);

 private:
  std::map<HWND, std::uintptr_t> asked_;  // window, the number of the question it was asked
};

}  // namespace tavrel::platform
