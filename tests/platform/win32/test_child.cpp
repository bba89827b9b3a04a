// A child process for the backend tests, by its first argument:
//   exit N           ends with exit code N (unsigned 32-bit)
//   cmdline FILE     writes its own command line (GetCommandLineA) to FILE
//   mapping NAME     opens the shared block NAME (2 bytes), ends with byte 0 * 256 + byte 1 as exit
//                    code after setting byte 0 to 42; 1000 when the block cannot be opened
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/shared_memory.h"
#include "platform/win32/windows_api.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "exit" && argc > 2) return static_cast<int>(std::strtoul(argv[2], nullptr, 10));
  if (mode == "cmdline" && argc > 2) {
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) return 2;
    std::fputs(::GetCommandLineA(), out);
    std::fclose(out);
    return 0;
  }
  if (mode == "mapping" && argc > 2) {
    try {
      auto block = tavrel::platform::OpenSharedMemory(argv[2], 2);
      const auto* bytes = reinterpret_cast<const unsigned char*>(block->Data());
      const int seen = bytes[0] * 256 + bytes[1];
      block->Data()[0] = std::byte{42};
      return seen;
    } catch (const std::exception&) {
      return 1000;
    }
  }
  return 3;
}
