#include "platform/error_box.h"

#include <cstdio>

#include "platform/linux/dialog_client.h"

namespace tavrel::platform {

void ShowErrorBox(const std::string& program_name, const std::string& message, const std::string& printed) {
  // Printed first, so the message survives even when no dialog can be shown or the dialog hangs.
  if (printed.empty()) {
    std::fprintf(stderr, "%s: %s\n", program_name.c_str(), message.c_str());
  } else {
    std::fwrite(printed.data(), 1, printed.size(), stderr);
  }
  std::fflush(stderr);
  DialogClient(DialogClient::FindCompanion()).ShowError(program_name, message);
}

}  // namespace tavrel::platform
