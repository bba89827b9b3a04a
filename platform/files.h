#pragma once
// Files as the program block and the caption overlay see them.
#include <cstdint>
#include <string>
#include <vector>

namespace tavrel::platform {

// True when path names something that exists and is not a directory.
bool FileExists(const std::string& path);

// Size in bytes; -1 when no such file exists (FileExists false); -2 when it exists but cannot be
// opened for reading or measured.
std::int64_t FileSizeOf(const std::string& path);

// The whole file as bytes. Throws PlatformError naming the file and the failed call.
std::string ReadFileBytes(const std::string& path);

// $XDG_CONFIG_HOME/tavrel/tavrel.tvx, or ~/.config/tavrel/tavrel.tvx.
std::string ExclusionListPath();

// The lines of the exclusion list at path; creates the folder and an empty file when missing and
// never writes an existing file. Throws PlatformError naming the file when it can be neither read
// nor created.
std::vector<std::string> LoadExclusionList(const std::string& path);

}  // namespace tavrel::platform
