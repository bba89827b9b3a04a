#pragma once
// Termination signals (SIGINT, SIGTERM, SIGHUP) turned into a stop request that the refresh loop polls.

namespace tavrel::platform {

// Installs the handlers; later signals only set the request, they no longer end the process.
// SIGPIPE is ignored as well, so that a lost peer is reported by the failing write.
void InstallStopSignalHandlers();
// True once any of the signals has arrived.
bool StopSignalReceived();

}  // namespace tavrel::platform
