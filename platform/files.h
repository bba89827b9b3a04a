#pragma once
// Files as the program block and the caption overlay see them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrel::platform {

// True when path names something that exists and is not a directory.
bool FileExists(const std::string& path);

// Size in bytes; -1 when no such file exists (FileExists false); -2 when it exists but cannot be
// opened for reading or measured.
std::int64_t FileSizeOf(const std::string& path);

// The whole of a regular file (a link to one included) as bytes, when it holds at most max_bytes.
// Never waits on a FIFO or device: those, folders and larger files throw PlatformError naming the
// file and the reason (the kind of file, the limit, or the failed call). The limit is checked on the
// bytes read, so a file that grows while it is read is refused too.
std::string ReadRegularFile(const std::string& path, std::size_t max_bytes);

// Longest exclusion list read.
inline constexpr std::size_t kExclusionListLimit = std::size_t{1} << 20;

// $XDG_CONFIG_HOME/tavrel/tavrel.tvx, or ~/.config/tavrel/tavrel.tvx.
std::string ExclusionListPath();

// The lines of the exclusion list at path; creates the folder and an empty file when missing and
// never writes an existing file. Throws PlatformError naming the file when it can be neither read
// nor created, is no regular file, or holds more than kExclusionListLimit bytes.
std::vector<std::string> LoadExclusionList(const std::string& path);

}  // namespace tavrel::platform
