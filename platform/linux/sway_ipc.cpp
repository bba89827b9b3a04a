/*
 * Speaks sway's IPC framing over a Unix stream socket. FrameMessage builds a header and body and
 * SendAll writes them, while incoming bytes gather in buffer_ through ReadSome until Split cuts
 * whole messages off its front. Split queues events in events_ and hands back the reply a Request
 * waits for, so one connection serves both without losing events that arrive before a reply.
 * Failures are thrown as PlatformError naming the socket.
 */
#include "platform/linux/sway_ipc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "messages/messages.h"
#include "platform/errors.h"
#include "platform/linux/sys_error.h"

namespace tavrel::platform::sway {

using messages::MessageId;
namespace {

constexpr std::string_view kMagic = "i3-ipc";
// Example: 6 magic bytes, the 4-byte length at offset 6 and the 4-byte type at offset 10, so a
// body starts at byte 14.
constexpr std::size_t kHeaderBytes = kMagic.size() + 2 * sizeof(std::uint32_t);

std::uint32_t ReadWord(const std::string& bytes, std::size_t at) {
  std::uint32_t word = 0;
  // memcpy reads the word at any offset without an aligned load, in the host's byte order as the
  // framing uses.
  std::memcpy(&word, bytes.data() + at, sizeof word);
  return word;
}

void AppendWord(std::string& bytes, std::uint32_t word) {
  char raw[sizeof word];
  std::memcpy(raw, &word, sizeof word);
  bytes.append(raw, sizeof word);
}

}  // namespace

std::string FrameMessage(std::uint32_t type, std::string_view body) {
  std::string bytes(kMagic);
  AppendWord(bytes, static_cast<std::uint32_t>(body.size()));
  AppendWord(bytes, type);
  bytes.append(body);
  return bytes;
}

IpcConnection::IpcConnection(std::string path) : path_(std::move(path)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zero-filled, so a path shorter than sun_path keeps its terminating NUL; an
  // empty or full-length path is refused as too long.
  if (path_.empty() || path_.size() >= sizeof address.sun_path)
    throw PlatformError(MessageId::SwayConnect, {path_, SysCallError("connect", ENAMETOOLONG)});
  std::memcpy(address.sun_path, path_.data(), path_.size());
  fd_ = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd_.Get() < 0) throw PlatformError(MessageId::SwayConnect, {path_, SysCallError("socket", errno)});
  if (::connect(fd_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    throw PlatformError(MessageId::SwayConnect, {path_, SysCallError("connect", errno)});
}

void IpcConnection::Unreadable(const std::string& why) const {
  throw PlatformError(MessageId::SwayUnreadable, {path_, why});
}

void IpcConnection::SendAll(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE. A zero or
    // failed send counts as sway lost.
    const ssize_t sent = ::send(fd_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) throw PlatformError(MessageId::SwayLost, {path_});
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

bool IpcConnection::ReadSome(int timeout_ms) {
  pollfd pfd{fd_.Get(), POLLIN, 0};
  int ready = 0;
  do {
    // A retry after EINTR waits the whole timeout again.
    ready = ::poll(&pfd, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) Unreadable(SysCallError("poll", errno));
  if (ready == 0) return false;
  char chunk[64 * 1024];
  ssize_t got = 0;
  do {
    // MSG_DONTWAIT keeps a stale readiness from blocking, and EAGAIN then counts as nothing read.
    // Zero bytes means sway closed the socket.
    got = ::recv(fd_.Get(), chunk, sizeof chunk, MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
  if (got <= 0) throw PlatformError(MessageId::SwayLost, {path_});
  buffer_.append(chunk, static_cast<std::size_t>(got));
  return true;
}

std::optional<std::string> IpcConnection::Split(std::optional<std::uint32_t> reply_type) {
  std::optional<std::string> reply;
  std::size_t at = 0;
  // Walks with an offset and erases the consumed bytes once at the end. It stops at the first
  // matching reply and leaves later bytes buffered for the next call.
  while (!reply && buffer_.size() - at >= kHeaderBytes) {
    if (buffer_.compare(at, kMagic.size(), kMagic) != 0) Unreadable("no \"i3-ipc\" header");
    const std::uint32_t length = ReadWord(buffer_, at + kMagic.size());
    const std::uint32_t type = ReadWord(buffer_, at + kMagic.size() + sizeof length);
    // Checked before waiting for the body, so a bogus header fails at once instead of letting
    // buffer_ grow toward its length.
    if (length > kMaxBodyBytes) Unreadable("length " + std::to_string(length));
    if (buffer_.size() - at - kHeaderBytes < length) break;
    std::string body = buffer_.substr(at + kHeaderBytes, length);
    at += kHeaderBytes + length;
    if ((type & kEventBit) != 0) {
      events_.push_back({type, std::move(body)});
    } else if (type == reply_type) {
      reply = std::move(body);
    } else {
      Unreadable("reply type " + std::to_string(type));
    }
  }
  buffer_.erase(0, at);
  return reply;
}

std::string IpcConnection::Request(IpcType type, std::string_view body) {
  SendAll(FrameMessage(static_cast<std::uint32_t>(type), body));
  for (;;) {
    // The buffer is split first, since an earlier read may already hold the reply. Each ReadSome
    // waits up to kReplyTimeoutMs on its own, so the limit counts from the last bytes that came,
    // not from the send.
    if (std::optional<std::string> reply = Split(static_cast<std::uint32_t>(type))) return std::move(*reply);
    if (!ReadSome(kReplyTimeoutMs)) Unreadable("no answer within " + std::to_string(kReplyTimeoutMs) + " ms");
  }
}

std::deque<IpcMessage> IpcConnection::TakeEvents() {
  // Reads until poll finds nothing, then moves every complete event out; a partial message stays
  // in buffer_ for the next call.
  while (ReadSome(0)) {
  }
  Split(std::nullopt);
  std::deque<IpcMessage> taken;
  taken.swap(events_);
  return taken;
}

}  // namespace tavrel::platform::sway
