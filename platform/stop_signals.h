#pragma once
// The request to stop the running program. Termination signals (SIGINT, SIGTERM, SIGHUP; on Windows
// the console's control events and a polite close) wake the backend's waits at once. The other request,
// the flag a later launch sets in shared memory, is asked through the polled request: on Linux that
// launch also sends a look signal that wakes the waits to ask it at once; the backend's long waits (a
// script's Sleep, Exec waiting for its program, an open dialog) ask about it once a second as well.
#include <functional>

namespace tavrel::platform {

// Installs the handlers (on Linux the look signal's as well); later signals only set the request or
// wake the waits, they no longer end the process.
void InstallStopSignalHandlers();
// True once any of the signals has arrived.
bool StopSignalReceived();

// The polled request; empty (the default) means there is none.
void SetPolledStopRequest(std::function<bool()> requested);
// A signal has arrived, or the polled request answers true.
bool StopRequested();

}  // namespace tavrel::platform
