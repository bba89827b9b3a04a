// The sway desktop against a scripted sway on a private socket: the focused window and its title from the
// tree and the events, the format sent for a splice and a restore, the record of formatted windows written
// before the command, the repair after a crash, and a window closed before the command.
#include "platform/linux/sway_desktop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/linux/sway_formatted_windows.h"
#include "platform/linux/sway_ipc.h"
#include "platform/linux/unique_fd.h"
#include "tests/platform/linux/listening_socket.h"

namespace tavrel::platform {
namespace {

using sway::FrameMessage;

// Answers get_tree with the tree it is given, subscribe and get_config as sway does, and every command with
// success unless it names a window that has closed; keeps the commands and what the record held at each.
class ScriptedSway {
 public:
  ScriptedSway(std::string tree, std::string record_path)
      : tree_(std::move(tree)), record_path_(std::move(record_path)) {
    ::pipe(stop_pipe_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedSway() {
    (void)::write(stop_pipe_[1], "x", 1);
    thread_.join();
    ::close(stop_pipe_[0]);
    ::close(stop_pipe_[1]);
  }
  const std::string& path() const { return listener_.path(); }

  void SetTree(std::string tree) {
    std::lock_guard lock(mutex_);
    tree_ = std::move(tree);
  }
  void Close(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    closed_.insert(id);
  }
  // Sends a window event on the subscribed connection, and waits until the desktop can read it.
  void SendWindowEvent(const std::string& change, std::uint64_t id, const std::string& name) {
    const std::string body = R"({"change":")" + change + R"(","container":{"id":)" + std::to_string(id) +
                             R"(,"name":")" + name + R"(","shell":"xdg_shell"}})";
    const std::string frame = FrameMessage(sway::kWindowEvent, body);
    std::lock_guard lock(mutex_);
    (void)::send(events_fd_, frame.data(), frame.size(), MSG_NOSIGNAL);
  }
  struct Command {
    std::string text;
    std::set<std::uint64_t> record;  // the record's contents when the command arrived
  };
  std::vector<Command> Commands() {
    std::lock_guard lock(mutex_);
    return commands_;
  }

 private:
  void Serve() {
    std::vector<UniqueFd> peers;
    std::vector<std::string> buffers;
    for (;;) {
      std::vector<pollfd> fds{{stop_pipe_[0], POLLIN, 0}, {listener_.Fd(), POLLIN, 0}};
      for (const UniqueFd& peer : peers) fds.push_back({peer.Get(), POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0) return;
      if (fds[0].revents != 0) return;
      if (fds[1].revents != 0) {
        peers.emplace_back(::accept(listener_.Fd(), nullptr, nullptr));
        buffers.emplace_back();
      }
      for (std::size_t i = 2; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        char chunk[4096];
        const ssize_t got = ::recv(fds[i].fd, chunk, sizeof chunk, 0);
        if (got <= 0) continue;
        std::string& buffer = buffers[i - 2];
        buffer.append(chunk, static_cast<std::size_t>(got));
        while (buffer.size() >= 14) {
          std::uint32_t length = 0, type = 0;
          std::memcpy(&length, buffer.data() + 6, 4);
          std::memcpy(&type, buffer.data() + 10, 4);
          if (buffer.size() < 14 + length) break;
          const std::string body = buffer.substr(14, length);
          buffer.erase(0, 14 + length);
          const std::string answer = FrameMessage(type, Answer(fds[i].fd, type, body));
          (void)::send(fds[i].fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
      }
    }
  }

  std::string Answer(int fd, std::uint32_t type, const std::string& body) {
    std::lock_guard lock(mutex_);
    switch (type) {
      case 2:
        events_fd_ = fd;
        return R"({"success":true})";
      case 4:
        return tree_;
      case 9:
        return R"({"config":"font monospace 10\n"})";
      default:
        break;
    }
    commands_.push_back({body, sway::FormattedWindows(record_path_).Read()});
    for (const std::uint64_t id : closed_) {
      if (body.find("[con_id=" + std::to_string(id) + "]") == 0)
        return R"([{"success":false,"parse_error":false,"error":"No matching node."}])";
    }
    return R"([{"success":true}])";
  }

  std::mutex mutex_;
  std::string tree_;
  std::string record_path_;
  ListeningSocket listener_;
  int stop_pipe_[2] = {-1, -1};
  int events_fd_ = -1;
  std::set<std::uint64_t> closed_;
  std::vector<Command> commands_;
  std::thread thread_;
};

std::string Tree(std::uint64_t focused) {
  std::string tree = R"({"id":1,"nodes":[{"id":4,"type":"workspace","nodes":[)";
  const std::pair<std::uint64_t, const char*> windows[] = {{5, "Editor"}, {6, "XEditor"}, {7, "Other"}};
  for (const auto& [id, name] : windows) {
    if (id != 5) tree += ",";
    tree += R"({"id":)" + std::to_string(id) + R"(,"name":")" + name + R"(","shell":"xdg_shell","focused":)" +
            (id == focused ? "true" : "false") + "}";
  }
  return tree + "]}]}";
}

class SwayDesktopTest : public ::testing::Test {
 protected:
  SwayDesktopTest() {
    char dir[] = "/tmp/tavrel-sway-record-XXXXXX";
    record_folder_ = ::mkdtemp(dir);
    record_ = record_folder_ + "/record";
  }
  ~SwayDesktopTest() override {
    ::unlink(record_.c_str());
    ::rmdir(record_folder_.c_str());
  }
  // Waits until the desktop has taken in an event sent.
  static void AwaitChange(SwayDesktop& desktop) {
    pollfd pfd{desktop.ConnectionFd(), POLLIN, 0};
    ASSERT_EQ(::poll(&pfd, 1, 5000), 1);
    EXPECT_TRUE(desktop.TakeWindowChanges());
  }

  std::string record_folder_;
  std::string record_;
};

TEST_F(SwayDesktopTest, ASpliceKeepsTheOwnTitleLiveAndIsRecordedBeforeTheCommand) {
  ScriptedSway sway(Tree(5), record_);
  {
    SwayDesktop desktop(sway.path(), "%title", record_);
    desktop.Open();
    ASSERT_EQ(desktop.GetForegroundWindow(), 5u);
    EXPECT_EQ(desktop.GetWindowText(5), "Editor");
    EXPECT_EQ(desktop.SetSplicedWindowTextIf(5, "Editor", "Editor", "  - AC 87%", ""), TitleWrite::kWritten);
    EXPECT_EQ(desktop.GetWindowText(5), "Editor  - AC 87%");
    // The window renames itself: the bar follows with nothing sent; our own format's title event (the same
    // name) is no change.
    sway.SendWindowEvent("title", 5, "Renamed");
    AwaitChange(desktop);
    EXPECT_EQ(desktop.GetWindowText(5), "Renamed  - AC 87%");
    sway.SendWindowEvent("title", 5, "Renamed");
    pollfd pfd{desktop.ConnectionFd(), POLLIN, 0};
    ASSERT_EQ(::poll(&pfd, 1, 5000), 1);
    EXPECT_FALSE(desktop.TakeWindowChanges());
    // The same format again sends nothing; a stale caption is refused.
    EXPECT_EQ(desktop.SetSplicedWindowTextIf(5, "Renamed  - AC 87%", "Renamed", "  - AC 87%", ""),
              TitleWrite::kWritten);
    EXPECT_EQ(desktop.SetWindowTextIf(5, "Editor  - AC 87%", "Editor"), TitleWrite::kChanged);
    // The focus moves; the restore sends the base format and leaves the record empty.
    sway.SendWindowEvent("focus", 6, "XEditor");
    AwaitChange(desktop);
    EXPECT_EQ(desktop.GetForegroundWindow(), 6u);
    EXPECT_EQ(desktop.SetWindowTextIf(5, "Renamed  - AC 87%", "Renamed"), TitleWrite::kWritten);
    EXPECT_EQ(desktop.GetWindowText(5), "Renamed");
    EXPECT_EQ(desktop.SetSplicedWindowTextIf(6, "XEditor", "XEditor", " $x \"q\"", ""), TitleWrite::kWritten);
  }
  const auto commands = sway.Commands();
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[0].text, R"([con_id=5] title_format "%title  - AC 87%")");
  EXPECT_EQ(commands[0].record, (std::set<std::uint64_t>{5}));
  EXPECT_EQ(commands[1].text, R"([con_id=5] title_format "%title")");
  EXPECT_EQ(commands[2].text, R"([con_id=6] title_format "%title $$x "'"'"q"'"'"")");
  EXPECT_EQ(commands[2].record, (std::set<std::uint64_t>{6}));
  // The desktop's end gives the window still formatted its base format back and removes the record.
  EXPECT_EQ(commands[3].text, R"([con_id=6] title_format "%title")");
  EXPECT_EQ(sway::FormattedWindows(record_).Read(), std::set<std::uint64_t>{});
}

TEST_F(SwayDesktopTest, AWindowClosedBeforeTheCommandIsGoneWithoutAnError) {
  ScriptedSway sway(Tree(5), record_);
  SwayDesktop desktop(sway.path(), "%title", record_);
  desktop.Open();
  sway.Close(5);
  EXPECT_EQ(desktop.SetSplicedWindowTextIf(5, "Editor", "Editor", " x", ""), TitleWrite::kGone);
  EXPECT_EQ(sway::FormattedWindows(record_).Read(), std::set<std::uint64_t>{});
  sway.SendWindowEvent("close", 5, "Editor");
  AwaitChange(desktop);
  EXPECT_EQ(desktop.GetForegroundWindow(), kNoWindow);
  EXPECT_FALSE(desktop.IsWindowVisible(5));
  EXPECT_EQ(desktop.GetWindowText(5), "");
}

TEST_F(SwayDesktopTest, TheRepairResetsExactlyTheRecordedWindowsThatStillExist) {
  ASSERT_TRUE(sway::FormattedWindows(record_).Write({6, 9}));
  ScriptedSway sway(Tree(5), record_);
  {
    SwayDesktop desktop(sway.path(), "%title (%app_id)", record_);
    desktop.Open();
    desktop.RepairTitles();
    EXPECT_EQ(sway::FormattedWindows(record_).Read(), std::set<std::uint64_t>{});
  }
  const auto commands = sway.Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].text, R"x([con_id=6] title_format "%title (%app_id)")x");
}

TEST_F(SwayDesktopTest, ASocketThatIsNotASocketIsRefusedByName) {
  std::ofstream(record_) << "5\n";
  SwayDesktop desktop(record_, "%title", record_folder_ + "/other");
  try {
    desktop.Open();
    ADD_FAILURE() << "opened";
  } catch (const PlatformError& e) {
    EXPECT_NE(std::string(e.what()).find("[" + record_ + "]"), std::string::npos) << e.what();
  }
  // The lazy open fails quietly: no window, nothing written.
  EXPECT_EQ(desktop.GetForegroundWindow(), kNoWindow);
}

}  // namespace
}  // namespace tavrel::platform
