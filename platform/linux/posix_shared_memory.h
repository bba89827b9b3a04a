#pragma once
// Where a named block lives: a file in a folder that belongs to the user alone, with its claim file
// beside it. Exposed for tests and diagnosis.
#include <string>

namespace tavrel::platform {

// The claim file's name is the block file's followed by this; such names are never blocks.
inline constexpr char kClaimSuffix[] = ".claim";

struct SharedMemoryLocation {
  std::string folder;      // see LocateSharedMemory
  std::string path;        // the block's file in that folder
  std::string claim_path;  // the file whose lock is the block's claim, beside it
};

// For a block keyed by a socket (sway's), the socket's own folder when it is private; else
// $XDG_RUNTIME_DIR when it is a folder of the user's own that nobody else may enter (mode without group
// and other bits); else tavrel-<uid> under $TMPDIR (when absolute) or /tmp, when missing or private;
// else, when something else took that name, a fresh private folder of this process (made here, the
// only thing this function makes).
SharedMemoryLocation LocateSharedMemory(const std::string& name);
SharedMemoryLocation LocationIn(const std::string& folder, const std::string& name);

}  // namespace tavrel::platform
