#include "platform/win32/stop_aware_wait.h"

#include <algorithm>

#include "platform/stop_signals.h"

namespace tavrel::platform {
namespace {

// How often the polled stop request is asked while waiting.
constexpr DWORD kPollStopEveryMs = 1000;

}  // namespace

WaitEnd WaitUnlessStopped(HANDLE handle, DWORD milliseconds) {
  const ULONGLONG start = ::GetTickCount64();
  HANDLE handles[2];
  DWORD count = 0;
  if (handle != nullptr) handles[count++] = handle;
  if (StopEvent() != nullptr) handles[count++] = StopEvent();
  for (;;) {
    if (StopRequested()) return WaitEnd::kStopped;
    DWORD slice = kPollStopEveryMs;
    if (milliseconds != INFINITE) {
      const ULONGLONG passed = ::GetTickCount64() - start;
      if (passed >= milliseconds) return WaitEnd::kTimedOut;
      slice = std::min<DWORD>(slice, static_cast<DWORD>(milliseconds - passed));
    }
    DWORD result = WAIT_TIMEOUT;
    if (count == 0) {
      ::Sleep(slice);
    } else {
      result = ::WaitForMultipleObjects(count, handles, FALSE, slice);
    }
    if (handle != nullptr && result == WAIT_OBJECT_0) return StopSignalReceived() ? WaitEnd::kStopped : WaitEnd::kReady;
    // A wait that cannot be made leaves the caller to its plain blocking call.
    if (result == WAIT_FAILED) return WaitEnd::kReady;
  }
}

}  // namespace tavrel::platform
