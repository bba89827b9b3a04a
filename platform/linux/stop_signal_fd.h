#pragma once
// The descriptor that becomes readable when a termination signal arrives, for the backend's polls.

namespace tavrel::platform {

// The read end of the stop signals' pipe; -1 before InstallStopSignalHandlers. It stays readable once
// a signal has arrived.
int StopSignalFd();

}  // namespace tavrel::platform
