// Opens the shared flag block under the name given first ("-" for the program's own block on $DISPLAY,
// so that scripts need not spell its name) and runs the commands that follow:
//   print        prints "stop=S running=R"
//   set-running  sets the running flag
//   set-stop     sets the stop request
//   hold         prints "ready" and keeps the block open until standard input closes
//   claim        takes the block's claim: prints "claimed", or "lost" when another process holds it
//   request-stop asks the claim's holder to stop: prints "asked", or "none" when nobody holds it
//   wait-look    waits (at most a minute) for a look signal: prints "looked stop=S", or "no look"
// The stop signals' handlers are installed first, as tavrel does before it claims.
// Used by the instance tests to act as independent launches.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "instance/mem.h"
#include "platform/display_identity.h"
#include "platform/errors.h"
#include "platform/linux/stop_signal_fd.h"
#include "platform/stop_signals.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  tavrel::platform::InstallStopSignalHandlers();
  try {
    const std::string name = argv[1];
    tavrel::mem::SharedBlockHolder holder(
        name == "-" ? tavrel::mem::BlockNameFor(tavrel::platform::CurrentDisplayIdentity()) : name);
    for (int i = 2; i < argc; ++i) {
      std::string command = argv[i];
      if (command == "print") {
        std::printf("stop=%d running=%d\n", tavrel::mem::IsStopRequested(), tavrel::mem::IsRunning());
      } else if (command == "set-running") {
        tavrel::mem::SetRunning(true);
      } else if (command == "set-stop") {
        tavrel::mem::SetStopRequest(true);
      } else if (command == "hold") {
        std::printf("ready\n");
        std::fflush(stdout);
        char c;
        while (::read(0, &c, 1) > 0) {
        }
      } else if (command == "claim") {
        std::printf("%s\n", tavrel::mem::ClaimBlock() ? "claimed" : "lost");
      } else if (command == "request-stop") {
        std::printf("%s\n", tavrel::mem::RequestStop() ? "asked" : "none");
      } else if (command == "wait-look") {
        pollfd look{tavrel::platform::LookSignalFd(), POLLIN, 0};
        int ready = -1;
        do {
          ready = ::poll(&look, 1, 60000);  // the look signal itself interrupts the poll
        } while (ready < 0 && errno == EINTR);
        if (ready == 1) {
          tavrel::platform::TakeLookSignals();
          std::printf("looked stop=%d\n", tavrel::mem::IsStopRequested());
        } else {
          std::printf("no look\n");
        }
      } else {
        return 2;
      }
      std::fflush(stdout);
    }
  } catch (const tavrel::platform::EFCreateError& e) {
    std::printf("error: %s\n", e.what());
    return 1;
  }
  return 0;
}
