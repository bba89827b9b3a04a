// The error dialog: the system's message box with the error icon.
#include "platform/error_box.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tavrel::platform {

void ShowErrorDialog(const std::string& program_name, const std::string& message) {
  ::MessageBoxW(nullptr, MessageToWide(message).c_str(), MessageToWide(program_name).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace tavrel::platform
