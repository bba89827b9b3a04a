// Ends like Tavrel ends on an error: shows argv[1] in the error box, then exits. Its standard output
// carries its standard error, so a test can read what was printed from one file.
#include <unistd.h>

#include <string>

#include "platform/error_box.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  ::dup2(STDOUT_FILENO, STDERR_FILENO);
  tavrel::platform::ShowErrorBox("tavrel", argv[1]);
  return 0;
}
