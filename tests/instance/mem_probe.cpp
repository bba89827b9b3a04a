// Opens the shared flag block under the name given first ("-" for the program's own block on $DISPLAY,
// so that scripts need not spell its name) and runs the commands that follow:
//   print        prints "stop=S running=R"
//   set-running  sets the running flag
//   set-stop     sets the stop request
//   hold         prints "ready" and keeps the block open until standard input closes
// Used by the instance tests to act as independent launches.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "instance/mem.h"
#include "platform/display_identity.h"
#include "platform/errors.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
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
