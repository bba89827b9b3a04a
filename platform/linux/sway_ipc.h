#pragma once
// One connection to sway's IPC socket: the i3-compatible framing ("i3-ipc", the body's length, the
// message type, both in the machine's byte order) with JSON bodies. Every length is bounded before a
// byte of the body is read.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/unique_fd.h"

namespace tavrel::platform::sway {

// The message types this program sends, and the bit that marks an event.
enum class IpcType : std::uint32_t { kRunCommand = 0, kSubscribe = 2, kGetTree = 4, kGetConfig = 9 };
inline constexpr std::uint32_t kEventBit = 0x80000000U;
inline constexpr std::uint32_t kWindowEvent = kEventBit | 3U;
inline constexpr std::uint32_t kWorkspaceEvent = kEventBit | 0U;

// No reply of sway's to this program comes near this: a tree of thousands of windows is a few MiB.
inline constexpr std::uint32_t kMaxBodyBytes = 64U * 1024 * 1024;
// How long a request waits for its reply before sway counts as gone.
inline constexpr int kReplyTimeoutMs = 5000;

struct IpcMessage {
  std::uint32_t type = 0;
  std::string body;
};

// The framing alone, for tests: the bytes of one message.
std::string FrameMessage(std::uint32_t type, std::string_view body);

class IpcConnection {
 public:
  // Connects to the socket at path. Throws PlatformError naming the socket when it cannot.
  explicit IpcConnection(std::string path);

  int Fd() const { return fd_.Get(); }
  const std::string& path() const { return path_; }

  // Sends a request and returns its reply's body; events arriving before it are kept for TakeEvents.
  // Throws PlatformError naming the socket when sway closes, answers out of the protocol or not at all.
  std::string Request(IpcType type, std::string_view body);
  // Reads what has arrived without waiting and returns the complete events, oldest first. Throws as
  // Request does; a closed connection throws too.
  std::deque<IpcMessage> TakeEvents();

 private:
  void SendAll(std::string_view bytes);
  // Reads once into the buffer (waiting up to timeout_ms, 0 only looks); false when nothing came.
  bool ReadSome(int timeout_ms);
  // Moves complete messages out of the buffer, events to events_, up to the first reply of reply_type,
  // which it returns; any other reply is out of the protocol.
  std::optional<std::string> Split(std::optional<std::uint32_t> reply_type);
  [[noreturn]] void Unreadable(const std::string& why) const;

  std::string path_;
  UniqueFd fd_;
  std::string buffer_;
  std::deque<IpcMessage> events_;
};

}  // namespace tavrel::platform::sway
