#include "platform/linux/dialog_client.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/linux/child_process.h"
#include "platform/linux/dialog_protocol.h"
#include "platform/linux/sigpipe_guard.h"
#include "platform/linux/stop_aware_wait.h"

namespace tavrel::platform {

namespace {

constexpr const char* kCompanionName = "tavrel-dialog";
constexpr int kExitAnswered = 0;

bool DisplayAvailable() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

bool IsExecutable(const std::string& path) { return !path.empty() && ::access(path.c_str(), X_OK) == 0; }

enum class ReadEnd { kWhole, kFailed, kStopped };

// Reads until end of file, unless a stop is requested first.
ReadEnd ReadAllUnlessStopped(int fd, std::string& out) {
  char buffer[4096];
  for (;;) {
    if (WaitUnlessStopped(fd, kNoTimeLimit) == WaitEnd::kStopped) return ReadEnd::kStopped;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return ReadEnd::kWhole;
    } else if (errno != EINTR) {
      return ReadEnd::kFailed;
    }
  }
}

// Writes everything; false when the reader has gone (EPIPE, with SIGPIPE held off) or on an error.
bool WriteAll(int fd, std::string_view bytes) {
  SigpipeGuard guard;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

DialogClient::DialogClient() : companion_(FindCompanion()) {}

DialogClient::DialogClient(std::string companion_path) : companion_(std::move(companion_path)) {}

std::string DialogClient::FindCompanion() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::string beside = (self.parent_path() / kCompanionName).string();
    if (IsExecutable(beside)) return beside;
  }
  return FindOnPath(kCompanionName);
}

std::optional<DialogClient::Reply> DialogClient::Run(const std::vector<std::string>& args,
                                                     const std::vector<std::string>& texts) const {
  if (!DisplayAvailable() || !IsExecutable(companion_)) return std::nullopt;

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  UniqueFd read_end(fds[0]);
  UniqueFd write_end(fds[1]);
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  UniqueFd texts_read_end(fds[0]);
  UniqueFd texts_write_end(fds[1]);

  SpawnRequest request;
  request.program = companion_;
  request.argv.push_back(kCompanionName);
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  request.argv.push_back("--texts-on-stdin");
  request.stdout_fd = write_end.Get();
  request.stdin_fd = texts_read_end.Get();
  const SpawnResult spawned = SpawnChild(request);
  write_end.Reset();  // the child holds the only write end now, so its exit ends our read
  texts_read_end.Reset();
  if (spawned.pid < 0) return std::nullopt;

  // The companion reads all of its texts before it shows anything, so this write does not wait on the
  // user; a companion that ended early shows as a failed write and then as its exit status.
  const bool texts_ok = WriteAll(texts_write_end.Get(), EncodeDialogTexts(texts));
  texts_write_end.Reset();
  Reply reply{-1, {}};
  const ReadEnd read = ReadAllUnlessStopped(read_end.Get(), reply.output);
  // A stop closes the dialog: its answer is no longer wanted.
  if (read == ReadEnd::kStopped) ::kill(spawned.pid, SIGTERM);
  reply.exit_status = WaitChild(spawned.pid, nullptr);
  if (!texts_ok || read != ReadEnd::kWhole || reply.exit_status < 0) return std::nullopt;
  return reply;
}

std::int32_t DialogClient::MessageBox(const std::string& text, const std::string& caption, std::int32_t flags) {
  const std::optional<Reply> reply =
      Run({"message", "--flags=" + std::to_string(static_cast<std::uint32_t>(flags))}, {caption, text});
  if (!reply || reply->exit_status != kExitAnswered) return 0;
  std::int32_t code = 0;
  const char* begin = reply->output.data();
  const char* end = begin + reply->output.size();
  const auto [stop, ec] = std::from_chars(begin, end, code);
  if (ec != std::errc{} || (stop != end && *stop != '\n')) return 0;
  return code;
}

std::string DialogClient::InputBox(const std::string& caption, const std::string& prompt,
                                   const std::string& default_text) {
  const std::optional<Reply> reply = Run({"input"}, {caption, prompt, default_text});
  if (!reply || reply->exit_status != kExitAnswered) return default_text;
  std::string text = reply->output;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool DialogClient::ShowError(const std::string& title, const std::string& message) {
  const std::optional<Reply> reply = Run({"error"}, {title, message});
  return reply && reply->exit_status == kExitAnswered;
}

}  // namespace tavrel::platform
