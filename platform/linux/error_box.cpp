#include "platform/error_box.h"

#include <cstdio>

namespace tavrel::platform {

void ShowErrorBox(const std::string& program_name, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program_name.c_str(), message.c_str());
  std::fflush(stderr);
}

}  // namespace tavrel::platform
