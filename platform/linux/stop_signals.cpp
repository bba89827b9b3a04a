#include "platform/stop_signals.h"

#include <signal.h>

#include <initializer_list>

namespace tavrel::platform {

namespace {

volatile sig_atomic_t g_stop_requested = 0;

extern "C" void OnStopSignal(int) { g_stop_requested = 1; }

}  // namespace

void InstallStopSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

bool StopSignalReceived() { return g_stop_requested != 0; }

}  // namespace tavrel::platform
