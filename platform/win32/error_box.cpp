#include "platform/error_box.h"

#include <cstdio>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tavrel::platform {

void ShowErrorBox(const std::string& program_name, const std::string& message, const std::string& printed) {
  // Printed first, for a console that started the program and in case the box cannot be shown.
  if (printed.empty()) {
    std::fprintf(stderr, "%s: %s\n", program_name.c_str(), message.c_str());
  } else {
    std::fwrite(printed.data(), 1, printed.size(), stderr);
  }
  std::fflush(stderr);
  ::MessageBoxW(nullptr, MessageToWide(message).c_str(), MessageToWide(program_name).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace tavrel::platform
