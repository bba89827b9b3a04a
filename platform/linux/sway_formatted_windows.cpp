#include "platform/linux/sway_formatted_windows.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/linux/posix_shared_memory.h"
#include "platform/linux/unique_fd.h"

namespace tavrel::platform::sway {
namespace {

// A record of thousands of windows stays far below this; a longer file is not ours.
constexpr std::size_t kMaxRecordBytes = 1024 * 1024;

}  // namespace

std::set<std::uint64_t> FormattedWindows::Read() const {
  std::set<std::uint64_t> ids;
  const UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.Get() < 0) return ids;
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
    if (text.size() > kMaxRecordBytes) return {};
  }
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    std::uint64_t id = 0;
    const auto [last, error] = std::from_chars(line.data(), line.data() + line.size(), id);
    if (error == std::errc() && last == line.data() + line.size() && id != 0) ids.insert(id);
  }
  return ids;
}

bool FormattedWindows::Write(const std::set<std::uint64_t>& ids) const {
  if (ids.empty()) return ::unlink(path_.c_str()) == 0 || errno == ENOENT;
  std::string text;
  for (const std::uint64_t id : ids) text += std::to_string(id) + "\n";
  // Written whole under another name and renamed over the record, so a crash never leaves half of it.
  const std::string fresh = path_ + ".new";
  {
    const UniqueFd fd(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0) return false;
    std::string_view left = text;
    while (!left.empty()) {
      const ssize_t put = ::write(fd.Get(), left.data(), left.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      left.remove_prefix(static_cast<std::size_t>(put));
    }
  }
  return ::rename(fresh.c_str(), path_.c_str()) == 0;
}

std::string FormattedWindowsPath(const std::string& socket) {
  // Named by the socket's canonical path, as the shared block is, so that a copy started after a crash
  // finds the file whatever spelling of the socket its environment gave it.
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::canonical(socket, ec);
  return LocateSharedMemory("tavrel sway titles@" + (ec ? socket : canonical.string())).path;
}

}  // namespace tavrel::platform::sway
