#include "platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/linux/unique_fd.h"
#include "platform/linux/sys_error.h"
#include "platform/messages.h"
#include "platform/text_lines.h"

namespace tavrel::platform {

namespace {

std::string OpenFailure(const std::string& path, const std::string& detail) {
  return FormatText(MessageId::FileOpen, {path, detail});
}

std::string CreateFailure(const std::string& path, const std::string& detail) {
  return FormatText(MessageId::FileCreate, {path, detail});
}

// Reads everything from an open descriptor; the errno of the failed read, or 0.
int ReadAll(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    out.append(buffer, static_cast<std::size_t>(n));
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
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::int64_t FileSizeOf(const std::string& path) {
  if (!FileExists(path)) return -1;
  // Non-blocking, so that a FIFO is measured instead of waited on.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) return -2;
  struct stat st{};
  if (::fstat(fd.Get(), &st) != 0) return -2;
  return static_cast<std::int64_t>(st.st_size);
}

std::string ReadFileBytes(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.Get() < 0) throw PlatformError(OpenFailure(path, SysCallError("open", errno)));
  std::string bytes;
  if (int err = ReadAll(fd.Get(), bytes)) throw PlatformError(OpenFailure(path, SysCallError("read", err)));
  return bytes;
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
      std::string bytes;
      if (int err = ReadAll(fd.Get(), bytes)) throw PlatformError(OpenFailure(path, SysCallError("read", err)));
      return SplitLines(bytes);
    }
    if (errno != ENOENT) throw PlatformError(OpenFailure(path, SysCallError("open", errno)));

    if (int err = CreateParentFolders(path)) throw PlatformError(CreateFailure(path, SysCallError("mkdir", err)));
    UniqueFd created(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (created.Get() >= 0) return {};
    // Another launch may have created it in the meantime: read that one.
    if (errno != EEXIST) throw PlatformError(CreateFailure(path, SysCallError("open", errno)));
  }
  throw PlatformError(OpenFailure(path, std::string(MessageText(MessageId::FileKeepsVanishing))));
}

}  // namespace tavrel::platform
