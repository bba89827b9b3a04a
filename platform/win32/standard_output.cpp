#include "platform/standard_output.h"

#include "platform/win32/windows_api.h"

namespace tavrel::platform {

bool WriteStandardOutput(std::string_view bytes) {
  // A GUI program has a standard output only when its starter handed it one (a pipe or a file).
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
    if (!::WriteFile(out, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace tavrel::platform
