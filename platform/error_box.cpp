// The error box of every backend: the print, then the backend's dialog. Built into the backend library
// that shows the dialog.
#include "platform/error_box.h"

#include <cstdio>

namespace tavrel::platform {

void ShowErrorBox(const std::string& program_name, const std::string& message, const std::string& printed) {
  // Printed first, for a terminal or console that started the program, and so that the message survives
  // when no dialog can be shown or the dialog hangs.
  if (printed.empty()) {
    std::fprintf(stderr, "%s: %s\n", program_name.c_str(), message.c_str());
  } else {
    std::fwrite(printed.data(), 1, printed.size(), stderr);
  }
  std::fflush(stderr);
  ShowErrorDialog(program_name, message);
}

}  // namespace tavrel::platform
