#pragma once
// Termination signals (SIGINT, SIGTERM, SIGHUP) turned into a stop request that the refresh loop polls.

namespace tavrel::platform {

// Installs the handlers; later signals only set the request, they no longer end the process.
void InstallStopSignalHandlers();
// True once any of the signals has arrived.
bool StopSignalReceived();

}  // namespace tavrel::platform
