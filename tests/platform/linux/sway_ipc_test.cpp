// The framing of sway's IPC against a scripted peer on a private socket: replies and events apart, and
// every answer out of the protocol (a wrong header, a huge length, an unknown reply type, a close, no
// answer) an error that names the socket.
#include "platform/linux/sway_ipc.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "messages/messages.h"
#include "platform/errors.h"
#include "platform/linux/unique_fd.h"
#include "tests/platform/linux/listening_socket.h"

namespace tavrel::platform::sway {

using messages::Language;
using messages::SetMessageLanguage;
namespace {

// A socket in a private folder; its one client gets, after each message it sends, the next answer.
class ScriptedPeer {
 public:
  // The thread starts at construction and waits in accept for one client. It sends each answer
  // only after a whole message, header and body, has come in, so answers keep step with requests.
  explicit ScriptedPeer(std::vector<std::string> answers) {
    thread_ = std::thread([this, answers = std::move(answers)] {
      const UniqueFd peer(::accept(listener_.Fd(), nullptr, nullptr));
      for (const std::string& answer : answers) {
        char header[14];
        // MSG_WAITALL makes recv return the full 14-byte header unless the connection ends first.
        // A short read ends the script, and the remaining answers are never sent.
        if (::recv(peer.Get(), header, sizeof header, MSG_WAITALL) != sizeof header) return;
        std::uint32_t length = 0;
        // The header is six magic bytes, then the body length and the type, four bytes each in
        // host order, so the length starts at offset 6.
        std::memcpy(&length, header + 6, sizeof length);
        std::string body(length, '\0');
        if (length > 0 && ::recv(peer.Get(), body.data(), length, MSG_WAITALL) != static_cast<ssize_t>(length)) return;
        // The message is kept whole, header included, so a test can compare it with FrameMessage's
        // output.
        received_.push_back(std::string(header, sizeof header) + body);
        (void)::send(peer.Get(), answer.data(), answer.size(), MSG_NOSIGNAL);
      }
    });
  }
  // Joins only if Received has not already done so, so the thread never outlives the fields it
  // writes.
  ~ScriptedPeer() {
    if (thread_.joinable()) thread_.join();
  }
  const std::string& path() const { return listener_.path(); }
  // Joins the peer and returns the messages it received.
  std::vector<std::string> Received() {
    // Blocks until the script ends, either after its last answer or when the client closes.
    thread_.join();
    return received_;
  }

 private:
  // Declared before thread_, so the socket exists before the thread accepts on it.
  ListeningSocket listener_;
  std::thread thread_;
  std::vector<std::string> received_;
};

TEST(SwayIpcTest, ARequestGetsItsReplyAndTheEventsBeforeItWait) {
  // The first answer packs an event, the type-4 reply and another event into one send. Request
  // must return only the reply's body and queue both events, including the one that came after the
  // reply.
  ScriptedPeer peer({FrameMessage(kWindowEvent, R"({"change":"focus"})") + FrameMessage(4, R"({"id":1})") +
                         FrameMessage(kWorkspaceEvent, "{}"),
                     FrameMessage(9, R"({"config":""})")});
  IpcConnection connection(peer.path());
  EXPECT_EQ(connection.Request(IpcType::kGetTree, ""), R"({"id":1})");
  // TakeEvents hands the events over in arrival order and empties the queue, as the next call
  // shows.
  const auto events = connection.TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, kWindowEvent);
  EXPECT_EQ(events[0].body, R"({"change":"focus"})");
  EXPECT_EQ(events[1].type, kWorkspaceEvent);
  EXPECT_TRUE(connection.TakeEvents().empty());
  EXPECT_EQ(connection.Request(IpcType::kGetConfig, "x"), R"({"config":""})");
  EXPECT_EQ(peer.Received(), (std::vector<std::string>{FrameMessage(4, ""), FrameMessage(9, "x")}));
}

TEST(SwayIpcTest, AReplyInPiecesIsPutTogether) {
  const std::string body(200000, 'x');
  // The reply type 0 matches the kRunCommand request, and the 200000-byte body must come back
  // whole.
  ScriptedPeer peer({FrameMessage(0, body)});
  IpcConnection connection(peer.path());
  EXPECT_EQ(connection.Request(IpcType::kRunCommand, "[con_id=5] title_format \"%title\""), body);
}

struct FaultCase {
  const char* what;
  std::string answer;
  const char* message;  // a part of the error's text
};

// Builds a raw header from any magic text, so a case can send what FrameMessage would never
// produce.
std::string Header(const char* magic, std::uint32_t length, std::uint32_t type) {
  std::string bytes(magic);
  bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
  bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
  return bytes;
}

TEST(SwayIpcTest, AnAnswerOutOfTheProtocolIsAnErrorNamingTheSocket) {
  // English is set so the expected fragments match the error texts.
  SetMessageLanguage(Language::English);
  // The expected texts give lengths in decimal: 0xFFFFFFF0 shows as 4294967280, and one past
  // kMaxBodyBytes as 67108865.
  const FaultCase cases[] = {
      {"wrong header", Header("i3-ipX", 2, 4) + "{}", "no \"i3-ipc\" header"},
      {"huge length", Header("i3-ipc", 0xFFFFFFF0U, 4), "length 4294967280"},
      {"just past the bound", Header("i3-ipc", kMaxBodyBytes + 1, 4), "length 67108865"},
      {"another reply's type", FrameMessage(7, "{}"), "reply type 7"},
      {"closed", "", "Lost the connection"},
      {"closed mid-way", Header("i3-ipc", 100, 4) + "{", "Lost the connection"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty answer closes the connection without a word.
    ScriptedPeer peer({c.answer});
    // Each case gets a fresh peer, which reads the one request before sending its answer.
    IpcConnection connection(peer.path());
    try {
      connection.Request(IpcType::kGetTree, "");
      ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
      // Every error must carry the socket path as well as its own text.
      EXPECT_NE(std::string(e.what()).find(peer.path()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(SwayIpcTest, NoSocketIsAnErrorNamingItAndTheCall) {
  SetMessageLanguage(Language::English);
  try {
    // The constructor connects at once, so a missing socket throws before any request, naming the
    // path, the failing call and its errno name.
    IpcConnection connection("/nonexistent/sway-ipc.sock");
    ADD_FAILURE() << "connected";
  } catch (const PlatformError& e) {
    EXPECT_NE(std::string(e.what()).find("[/nonexistent/sway-ipc.sock] (connect: ENOENT"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace tavrel::platform::sway
