#pragma once
// Where a named block lives: a file in $XDG_RUNTIME_DIR, else a POSIX shared memory object whose
// name carries the user id. Exposed for tests and diagnosis.
#include <string>

namespace tavrel::platform {

struct SharedMemoryLocation {
  bool in_runtime_dir;  // true: path is a file path; false: path is a shm_open name
  std::string path;
};

SharedMemoryLocation LocateSharedMemory(const std::string& name);

}  // namespace tavrel::platform
