// The error dialog through the tavrel-dialog companion; nothing when it cannot be shown.
#include "platform/error_box.h"
#include "platform/linux/dialog_client.h"

namespace tavrel::platform {

void ShowErrorDialog(const std::string& program_name, const std::string& message) {
  DialogClient(DialogClient::FindCompanion()).ShowError(program_name, message);
}

}  // namespace tavrel::platform
