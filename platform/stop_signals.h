#pragma once
// The request to stop the running program. Termination signals (SIGINT, SIGTERM, SIGHUP; on Windows
// the console's control events and a polite close) wake the backend's waits at once. A further request
// that cannot wake anything, such as a flag in shared memory, is polled: the backend's long waits (a
// script's Sleep, Exec waiting for its program, an open dialog) ask about it once a second.
#include <functional>

namespace tavrel::platform {

// Installs the handlers; later signals only set the request, they no longer end the process.
void InstallStopSignalHandlers();
// True once any of the signals has arrived.
bool StopSignalReceived();

// The polled request; empty (the default) means there is none.
void SetPolledStopRequest(std::function<bool()> requested);
// A signal has arrived, or the polled request answers true.
bool StopRequested();

}  // namespace tavrel::platform
