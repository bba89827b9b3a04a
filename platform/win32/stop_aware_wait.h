#pragma once
// The backend's waits that a stop request cuts short: a console control event or a polite close ends
// them at once, the polled request (platform/stop_signals.h) within a second.
#include <cstdint>

#include "platform/win32/windows_api.h"

namespace tavrel::platform {

// The manual-reset event set with every stop request; nullptr before InstallStopSignalHandlers.
HANDLE StopEvent();
// Makes the stop request as the console's control events and a polite close do; from any thread.
void SignalStop();

enum class WaitEnd { kReady, kStopped, kTimedOut };

// Waits until handle is signalled (nullptr: no handle, only the pause), a stop is requested, or
// milliseconds have passed (INFINITE: no limit).
WaitEnd WaitUnlessStopped(HANDLE handle, DWORD milliseconds);

}  // namespace tavrel::platform
