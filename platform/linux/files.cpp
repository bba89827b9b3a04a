#include "platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "messages/messages.h"
#include "platform/errors.h"
#include "platform/linux/sys_error.h"
#include "platform/linux/unique_fd.h"
#include "platform/text_lines.h"

namespace tavrel::platform {

using messages::MessageId;
using messages::MessageText;

namespace {

PlatformError OpenFailure(const std::string& path, const std::string& detail) {
  return PlatformError(MessageId::FileOpen, {path, detail});
}

PlatformError CreateFailure(const std::string& path, const std::string& detail) {
  return PlatformError(MessageId::FileCreate, {path, detail});
}

// What a file is, for the message about one that is not a regular file.
MessageId KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return MessageId::FileKindFolder;
  if (S_ISFIFO(mode)) return MessageId::FileKindFifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return MessageId::FileKindDevice;
  if (S_ISSOCK(mode)) return MessageId::FileKindSocket;
  return MessageId::FileKindOther;
}

// Reads a file opened with O_NONBLOCK (so that opening a FIFO never waited): a regular file only,
// and at most max_bytes of it, counted on the bytes actually read, so a file that grows meanwhile or
// reports a smaller size than it delivers is refused as well.
std::string ReadBounded(int fd, const std::string& path, std::size_t max_bytes) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw OpenFailure(path, SysCallError("fstat", errno));
  if (!S_ISREG(st.st_mode)) {
    throw PlatformError(MessageId::FileNotRegular, {path, MessageText(KindOf(st.st_mode))});
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    throw OpenFailure(path, SysCallError("fcntl", errno));
  }
  const PlatformError too_large(MessageId::FileTooLarge, {path, std::to_string(max_bytes)});
  if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > max_bytes) throw too_large;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    // One byte past the limit is enough to know the file is too large.
    const std::size_t want = std::min(sizeof buffer, max_bytes + 1 - bytes.size());
    const ssize_t n = ::read(fd, buffer, want);
    if (n == 0) return bytes;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw OpenFailure(path, SysCallError("read", errno));
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > max_bytes) throw too_large;
  }
}

// mkdir -p for the folders above path; the errno of the first failure, or 0.
int CreateParentFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::int64_t FileSizeOf(const std::string& path) {
  if (!FileExists(path)) return -1;
  // Non-blocking, so that a FIFO is measured instead of waited on.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) return -2;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return -2;
  return static_cast<std::int64_t>(st.st_size);
}

std::string ReadRegularFile(const std::string& path, std::size_t max_bytes) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.Get() < 0) throw OpenFailure(path, SysCallError("open", errno));
  return ReadBounded(fd.Get(), path, max_bytes);
}

std::string ExclusionListPath() {
  std::string base;
  // Relative values are invalid for XDG base directories and are ignored.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
    base = config;
  } else {
    base = HomeFolder() + "/.config";
  }
  return base + "/tavrel/tavrel.tvx";
}

std::vector<std::string> LoadExclusionList(const std::string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() >= 0) {
      return SplitLines(ReadBounded(fd.Get(), path, kExclusionListLimit));
    }
    if (errno != ENOENT) throw OpenFailure(path, SysCallError("open", errno));

    if (int err = CreateParentFolders(path)) throw CreateFailure(path, SysCallError("mkdir", err));
    UniqueFd created(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (created.Get() >= 0) return {};
    // Another launch may have created it in the meantime: read that one.
    if (errno != EEXIST) throw CreateFailure(path, SysCallError("open", errno));
  }
  throw OpenFailure(path, std::string(MessageText(MessageId::FileKeepsVanishing)));
}

}  // namespace tavrel::platform
