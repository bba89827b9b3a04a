// The dialogs as a user meets them: tavrel-dialog on a private X server, answered with keys and clicks
// through xdotool, the answers read back through DialogClient.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/error_box.h"
#include "platform/linux/child_process.h"
#include "platform/linux/dialog_client.h"
#include "tests/e2e/dialogs/x_tools.h"
#include "tests/support/private_x_server.h"
#include "tests/support/wait_until.h"

namespace tavrel::e2e {
namespace {

namespace fs = std::filesystem;
using platform::DialogClient;
using tavrel::testing::PrivateXServer;
using namespace std::chrono_literals;

// Screenshots and the error box caller's standard error are written under this directory, which
// comes from the TEST_ARTIFACT_DIR macro.
const fs::path kArtifacts = TEST_ARTIFACT_DIR;

// The id of the first visible window that xdotool finds with these search options, waiting up to fifteen
// seconds for it.
std::string WaitForWindowFound(const std::vector<std::string>& options) {
  // --onlyvisible leaves out windows that are not shown, so a found id belongs to a window that
  // can take keys and clicks.
  std::vector<std::string> argv{"xdotool", "search", "--onlyvisible"};
  argv.insert(argv.end(), options.begin(), options.end());
  // 150 tries 100 ms apart make the fifteen seconds; while the search fails or prints nothing,
  // RunTool gives nothing and the loop sleeps and tries again.
  for (int i = 0; i < 150; ++i) {
    if (const auto ids = RunTool(argv)) {
      std::istringstream in(*ids);
      std::string id;
      // When several windows match, only the first whitespace-separated id is taken.
      if (in >> id) return id;
    }
    std::this_thread::sleep_for(100ms);
  }
  // An empty id means no window appeared in time; every caller asserts on empty() before using it.
  return {};
}

// The anchors make the name pattern match the whole title, so searching for "Bare" does not also
// find a window titled "Bare input"; the title itself goes into the pattern unescaped.
std::string WaitForWindow(const std::string& title) { return WaitForWindowFound({"--name", "^" + title + "$"}); }

// A window's size in pixels; both fields stay 0 when xdotool could not report it.
struct Geometry {
  int width = 0;
  int height = 0;
};

Geometry WindowGeometry(const std::string& id) {
  Geometry g;
  const auto shell = RunTool({"xdotool", "getwindowgeometry", "--shell", id});
  if (!shell) return g;
  std::istringstream in(*shell);
  std::string line;
  while (std::getline(in, line)) {
    // --shell prints KEY=VALUE lines; 6 and 7 are the lengths of "WIDTH=" and "HEIGHT=", and the
    // other keys are ignored.
    if (line.starts_with("WIDTH=")) g.width = std::stoi(line.substr(6));
    if (line.starts_with("HEIGHT=")) g.height = std::stoi(line.substr(7));
  }
  return g;
}

// Saves the whole root window as name.png with ImageMagick's import; the result is not checked, so
// a missing tool leaves no picture but does not fail the test.
void Screenshot(const std::string& name) {
  fs::create_directories(kArtifacts);
  RunTool({"import", "-window", "root", (kArtifacts / (name + ".png")).string()});
}

// Gives the window the keyboard: through the window manager when there is one, else directly.
void Focus(const std::string& window) {
  // --sync waits until the change has taken effect, so the key sent next goes to this window;
  // windowactivate is tried first and windowfocus only when it fails.
  if (!RunTool({"xdotool", "windowactivate", "--sync", window})) RunTool({"xdotool", "windowfocus", "--sync", window});
}

void Key(const std::string& window, const std::string& key) {
  Focus(window);
  // --clearmodifiers keeps a modifier that happens to be held from changing the key; key names are
  // xdotool's, such as "Return" or "alt+F4".
  RunTool({"xdotool", "key", "--clearmodifiers", key});
}

// Clicks button `index` of `count` in a message box, whose buttons share its bottom row equally.
void ClickButton(const std::string& window, int index, int count) {
  const Geometry g = WindowGeometry(window);
  // The centre of the button's share of the width: with a 300-pixel box, index 1 of 3 gives
  // 300*3/6 = 150 and index 2 of 3 gives 300*5/6 = 250.
  const int x = g.width * (2 * index + 1) / (2 * count);
  // Twelve pixels up from the bottom edge, inside the bottom row where the buttons sit.
  const int y = g.height - 12;
  // --window makes x and y relative to the window; "click 1" then presses the left button at that
  // point.
  RunTool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
}

// Runs a blocking dialog call on a thread while the test plays the user; if the dialog never answers,
// stopping the X server ends it, so the test fails instead of hanging.
template <typename T>
T Finish(std::future<T>& answer, PrivateXServer& x) {
  if (answer.wait_for(20s) != std::future_status::ready) {
    ADD_FAILURE() << "the dialog did not close";
    x.Kill();
  }
  // After Kill the dialog has lost its display, so get() returns once the call gives up; without
  // the kill, get() would block as long as the dialog stayed open.
  return answer.get();
}

// Each test gets its own X server with openbox, DISPLAY pointed at it for the test's length, and a
// DialogClient.
class DialogsOnX : public ::testing::Test {
 protected:
  PrivateXServer x_{PrivateXServer::WindowManager::kOpenbox};
  // Members are built in declaration order, so DISPLAY already names the private server when
  // client_ is made; destruction runs in reverse.
  ScopedDisplay display_{x_.Display().c_str()};
  DialogClient client_;
};

// The error box caller (error_box_caller.cpp) showing message, its standard error kept in the artifact
// file err_name; killed and reaped if the test leaves before it has ended.
class ErrorBoxCall {
 public:
  ErrorBoxCall(const std::string& message, const std::string& err_name) : err_(kArtifacts / err_name) {
    fs::create_directories(kArtifacts);
    // O_TRUNC empties a file left by an earlier run, so Printed sees only this caller's text;
    // O_CLOEXEC keeps the descriptor out of the child except where the request hands it over as
    // standard output.
    const platform::UniqueFd err_fd(::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // Throwing here fails the test before any child exists, so there is nothing to reap.
    if (err_fd.Get() < 0) throw std::runtime_error("open " + err_.string());
    platform::SpawnRequest request;
    request.program = ERROR_BOX_CALLER_PATH;
    request.argv = {"error_box_caller", message};
    request.stdin_from_null = true;
    // The caller's standard error goes to the file: duplicate it over stdout and let the caller swap.
    request.stdout_fd = err_fd.Get();
    const auto caller = platform::SpawnChild(request);
    // A pid of zero or less means the spawn failed, and error carries the reason into the
    // exception.
    if (caller.pid <= 0) throw std::runtime_error(caller.error);
    pid_ = caller.pid;
  }
  ~ErrorBoxCall() {
    // Only a caller that Ended has not reaped is killed; SIGKILL then waitpid ends it and leaves
    // no zombie.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // Not copyable: two copies would kill and reap the same pid.
  ErrorBoxCall(const ErrorBoxCall&) = delete;
  ErrorBoxCall& operator=(const ErrorBoxCall&) = delete;

  // Its wait status once it has ended within limit; nothing while it runs.
  std::optional<int> Ended(std::chrono::milliseconds limit) {
    int status = 0;
    // WaitUntil polls every 100 ms up to limit; waitpid with WNOHANG returns the pid only once the
    // child has ended, and reaps it then, so pid_ is cleared and the destructor does not signal a
    // pid that may have been reused.
    if (!testing::WaitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit, 100ms)) return {};
    pid_ = -1;
    return status;
  }
  // Reads the whole file as it stands at the moment of the call.
  std::string Printed() const {
    std::ifstream in(err_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  fs::path err_;
  pid_t pid_ = -1;
};

// ---- Message box ----

struct MessageCase {
  const char* name;
  // The flags passed to MessageBox as they stand.
  std::int32_t flags;
  std::vector<std::string> keys;  // pressed in order
  int click_button = -1;          // then, when >= 0, this button is clicked
  // Used only together with click_button, to split the box's width among its buttons.
  int button_count = 0;
  // The code MessageBox must return.
  std::int32_t expected;
};

// gtest prints a failing parameter through PrintTo; printing only the name keeps the key list and
// flags out of reports.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxAnswer : public DialogsOnX, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageBoxAnswer, ReturnsTheCodeOfTheButtonThatClosedIt) {
  const MessageCase& c = GetParam();
  // The case name in the title lets each case find only its own window.
  const std::string title = std::string("Box ") + c.name;
  // MessageBox blocks until the box closes, so it runs on its own thread while this one plays the
  // user; the references it captures stay valid because a future from std::async waits in its
  // destructor, even after an assertion returns early.
  auto answer = std::async(std::launch::async, [&] { return client_.MessageBox("本文 text", title, c.flags); });
  const std::string window = WaitForWindow(title);
  ASSERT_FALSE(window.empty()) << "no message box appeared";
  // Taken before any key, so the picture shows the box as it first appears.
  Screenshot(std::string("message-box-") + c.name);
  for (const std::string& key : c.keys) {
    Key(window, key);
    std::this_thread::sleep_for(200ms);
  }
  if (c.click_button >= 0) ClickButton(window, c.click_button, c.button_count);
  EXPECT_EQ(Finish(answer, x_), c.expected);
}

// The case name becomes the test name, e.g.
// Cases/MessageBoxAnswer.ReturnsTheCodeOfTheButtonThatClosedIt/EscapeIsCancel.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxAnswer,
    ::testing::Values(MessageCase{"ReturnPressesOk", 0x01, {"Return"}, -1, 0, 1},
                      MessageCase{"ReturnPressesTheSecondDefault", 0x101, {"Return"}, -1, 0, 2},
                      MessageCase{"ReturnPressesTheThirdDefault", 0x223, {"Return"}, -1, 0, 2},
                      MessageCase{"EscapeIsCancel", 0x31, {"Escape"}, -1, 0, 2},
                      MessageCase{"EscapeOnLoneOkIsOk", 0x40, {"Escape"}, -1, 0, 1},
                      MessageCase{"CloseButtonIsCancel", 0x15, {"alt+F4"}, -1, 0, 2},
                      MessageCase{"ClickSecondButtonOfYesNoCancel", 0x23, {}, 1, 3, 7},
                      MessageCase{"ClickThirdButtonOfAbortRetryIgnore", 0x12, {}, 2, 3, 5},
                      MessageCase{"YesNoIgnoresEscapeAndClose", 0x04, {"Escape", "alt+F4", "Return"}, -1, 0, 6},
                      MessageCase{"AbortRetryIgnoreIgnoresEscape", 0x112, {"Escape", "Return"}, -1, 0, 4}),
    [](const ::testing::TestParamInfo<MessageCase>& case_info) { return std::string(case_info.param.name); });

TEST_F(DialogsOnX, MessageBoxShowsTextThatIsNotValidUtf8) {
  auto answer =
      std::async(std::launch::async, [&] { return client_.MessageBox("bad \xFF\xFE bytes \xE3\x81", "Bad \xFF", 0); });
  // Found by its class: in a C locale GTK leaves WM_NAME unset for a title that is not ASCII.
  const std::string window = WaitForWindowFound({"--class", "^tavrel-dialog$"});
  ASSERT_FALSE(window.empty());
  Key(window, "Return");
  // Return gives 1, the same code as in ReturnPressesOk.
  EXPECT_EQ(Finish(answer, x_), 1);
}

// Texts that begin with dashes must reach the boxes as texts and not be read as options of
// tavrel-dialog.
TEST_F(DialogsOnX, TextsThatLookLikeOptionsStayText) {
  auto answer = std::async(std::launch::async, [&] { return client_.MessageBox("--help", "--flags=4", 0x01); });
  std::string window = WaitForWindow("--flags=4");
  ASSERT_FALSE(window.empty());
  Key(window, "Escape");
  // Escape gives 2, as in EscapeIsCancel.
  EXPECT_EQ(Finish(answer, x_), 2);

  auto input = std::async(std::launch::async, [&] { return client_.InputBox("--title", "--display=:99", "--"); });
  window = WaitForWindow("--title");
  ASSERT_FALSE(window.empty());
  Key(window, "Return");
  // Return keeps the default "--" unchanged.
  EXPECT_EQ(Finish(input, x_), "--");
}

// Texts far longer than one command-line argument travel on a pipe; a NUL ends a text.
TEST_F(DialogsOnX, LongTextsAreShownAndNulEndsATitle) {
  std::string text;
  while (text.size() < 200 * 1024) text += "line " + std::to_string(text.size()) + " of a long message\n";
  auto answer = std::async(std::launch::async,
                           [&] { return client_.MessageBox(text, std::string("Long text\0hidden", 16), 0x01); });
  std::string window = WaitForWindow("Long text");
  ASSERT_FALSE(window.empty()) << "no box titled up to the NUL";
  Screenshot("message-box-long-text");
  Key(window, "Return");
  EXPECT_EQ(Finish(answer, x_), 1);

  // This time the long text is the input box's prompt; Return keeps the default.
  auto input = std::async(std::launch::async, [&] { return client_.InputBox("Long prompt", text, "kept"); });
  window = WaitForWindow("Long prompt");
  ASSERT_FALSE(window.empty());
  Key(window, "Return");
  EXPECT_EQ(Finish(input, x_), "kept");
}

TEST_F(DialogsOnX, MessageBoxWithUnknownButtonSetCannotBeShown) {
  // These calls run on the test thread: a box that did appear here would block the test, so the 0
  // has to come back without one being shown.
  EXPECT_EQ(client_.MessageBox("text", "caption", 0x0F), 0);
  EXPECT_EQ(client_.MessageBox("text", "caption", -1), 0);
}

// ---- Input box ----

TEST_F(DialogsOnX, InputBoxReturnsTypedTextReplacingTheSelectedDefault) {
  auto answer = std::async(std::launch::async, [&] { return client_.InputBox("Input", "名前を入力:", "old text"); });
  const std::string window = WaitForWindow("Input");
  ASSERT_FALSE(window.empty());
  Screenshot("input-box");
  Focus(window);
  // xdotool type sends the characters as keystrokes 30 ms apart; the quotes and $HOME check that
  // the answer comes back word for word, with no shell expanding anything on the way.
  RunTool({"xdotool", "type", "--delay", "30", "new 'text' $HOME"});
  Key(window, "Return");
  // The typed text replaces "old text" whole, because the default starts selected.
  EXPECT_EQ(Finish(answer, x_), "new 'text' $HOME");
}

TEST_F(DialogsOnX, InputBoxTakesAtMost255Characters) {
  // 250 characters leave room for five more: of "bcdefghij" only "bcdef" is kept, 255 in all.
  const std::string long_default(250, 'a');
  auto answer = std::async(std::launch::async, [&] { return client_.InputBox("Long", "prompt", long_default); });
  const std::string window = WaitForWindow("Long");
  ASSERT_FALSE(window.empty());
  // End moves the caret past the selected default, which the typing would otherwise replace.
  Key(window, "End");
  RunTool({"xdotool", "type", "--delay", "30", "bcdefghij"});
  Key(window, "Return");
  EXPECT_EQ(Finish(answer, x_), long_default + "bcdef");
}

TEST_F(DialogsOnX, CancelledInputBoxReturnsTheDefault) {
  // Both ways of cancelling are tried in turn, each on a fresh box.
  for (const char* key : {"Escape", "alt+F4"}) {
    SCOPED_TRACE(key);
    auto answer = std::async(std::launch::async, [&] { return client_.InputBox("Cancel me", "prompt", "keep"); });
    const std::string window = WaitForWindow("Cancel me");
    ASSERT_FALSE(window.empty());
    Focus(window);
    // The field has been changed before cancelling, so getting "keep" back shows the typing is
    // thrown away.
    RunTool({"xdotool", "type", "--delay", "30", "thrown away"});
    Key(window, key);
    EXPECT_EQ(Finish(answer, x_), "keep");
  }
}

// The English buttons are GTK's own "_OK" and "_Cancel", whose access keys work (the original labels
// "OK" and "キャンセル" have none).
TEST_F(DialogsOnX, EnglishOkAndCancelAnswerToTheirAccessKeys) {
  // The environment change is undone when this struct goes out of scope at the end of the test.
  struct EnglishLocale {
    EnglishLocale() { ::setenv("LANGUAGE", "en_US", 1); }
    ~EnglishLocale() { ::unsetenv("LANGUAGE"); }
  } english;
  struct Case {
    const char* key;
    const char* expected;
  };
  // alt+o presses OK and returns the typed text; alt+c presses Cancel and returns the default.
  for (const Case& c : {Case{"alt+o", "typed"}, Case{"alt+c", "keep"}}) {
    SCOPED_TRACE(c.key);
    auto answer = std::async(std::launch::async, [&] { return client_.InputBox("English", "prompt", "keep"); });
    const std::string window = WaitForWindow("English");
    ASSERT_FALSE(window.empty());
    Focus(window);
    RunTool({"xdotool", "type", "--delay", "30", "typed"});
    Key(window, c.key);
    EXPECT_EQ(Finish(answer, x_), c.expected);
  }
}

// ---- Error box ----

TEST_F(DialogsOnX, ErrorBoxPrintsFirstThenWaitsUntilClosed) {
  ErrorBoxCall caller("スクリプトの実行に失敗しました", "error-box-stderr.txt");
  const std::string window = WaitForWindow("tavrel");
  ASSERT_FALSE(window.empty()) << "no error box titled tavrel";
  Screenshot("error-box");
  // The text is checked while the box is still up, which shows it was printed before the box
  // closed.
  EXPECT_EQ(caller.Printed(), "tavrel: スクリプトの実行に失敗しました\n");
  // A limit of 0ms asks whether the caller has ended now, without waiting.
  EXPECT_FALSE(caller.Ended(0ms)) << "the caller ended before the box was closed";

  Key(window, "Return");
  const std::optional<int> status = caller.Ended(15s);
  ASSERT_TRUE(status) << "the caller did not end after the box was closed";
  // The caller must end normally with status 0, its return after ShowErrorBox.
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// ---- Without a window manager the boxes still take the keyboard ----

TEST(DialogsOnBareX, AnsweredWithoutWindowManager) {
  // With kNone there is no window manager, so Focus falls back to windowfocus.
  PrivateXServer x(PrivateXServer::WindowManager::kNone);
  ScopedDisplay display(x.Display().c_str());
  DialogClient client;
  auto answer = std::async(std::launch::async, [&] { return client.MessageBox("text", "Bare", 0x01); });
  std::string window = WaitForWindow("Bare");
  ASSERT_FALSE(window.empty());
  Screenshot("message-box-without-window-manager");
  Key(window, "Escape");
  EXPECT_EQ(Finish(answer, x), 2);

  auto input = std::async(std::launch::async, [&] { return client.InputBox("Bare input", "prompt", "x"); });
  window = WaitForWindow("Bare input");
  ASSERT_FALSE(window.empty());
  Focus(window);
  RunTool({"xdotool", "type", "--delay", "30", "typed"});
  Key(window, "Return");
  EXPECT_EQ(Finish(input, x), "typed");
}

// ---- No dialog can be shown ----

TEST(DialogsWithoutDisplay, FailureValuesAtOnce) {
  // Without the companion program, the failure values below would prove nothing about the display.
  ASSERT_FALSE(DialogClient::FindCompanion().empty()) << "tavrel-dialog is built next to the tests";
  // Unset, empty, and naming a server that is not there.
  for (const char* display : {static_cast<const char*>(nullptr), "", ":65000"}) {
    SCOPED_TRACE(display != nullptr ? display : "(unset)");
    // A null pointer unsets DISPLAY; each round's ScopedDisplay puts back the earlier value when
    // it ends.
    ScopedDisplay scoped(display);
    DialogClient client;
    // The failure values: 0 from MessageBox, the default from InputBox, false from ShowError.
    EXPECT_EQ(client.MessageBox("text", "caption", 1), 0);
    EXPECT_EQ(client.InputBox("caption", "prompt", "the default"), "the default");
    EXPECT_FALSE(client.ShowError("tavrel", "message"));
  }
}

TEST(DialogsWithoutDisplay, CompanionAnswersHelpAndVersionWithoutOne) {
  ScopedDisplay no_display(nullptr);
  // DISPLAY is unset here, so --help and --version must answer without any X server.
  const std::string companion = DialogClient::FindCompanion();
  // RunTool searches PATH for a bare name; env runs the companion by its path.
  const auto help = RunTool({"env", companion, "--help"});
  ASSERT_TRUE(help.has_value());
  EXPECT_NE(help->find("--texts-on-stdin"), std::string::npos) << *help;
  EXPECT_NE(help->find("--version"), std::string::npos) << *help;
  // The version is asked for both as the first argument and after the kind "message".
  for (const char* kind : {"--version", "message"}) {
    std::vector<std::string> argv{"env", companion, kind};
    if (std::string(kind) == "message") argv.push_back("--version");
    const auto version = RunTool(argv);
    ASSERT_TRUE(version.has_value()) << kind;
    EXPECT_TRUE(version->starts_with("tavrel-dialog ")) << *version;
    // Offset 14 is just past "tavrel-dialog "; if five digits and dots followed, then a newline,
    // size would be 20 and the first other byte, the newline, would sit at 19 = size − 1.
    EXPECT_EQ(version->find_first_not_of("0123456789.", 14), version->size() - 1) << *version;
    // size > 15 rules out an empty version, since "tavrel-dialog \n" alone is exactly 15 bytes.
    EXPECT_TRUE(version->ends_with("\n") && version->size() > 15) << *version;
  }
}

TEST(DialogsWithoutDisplay, ErrorBoxIsOnlyPrinted) {
  ScopedDisplay scoped(nullptr);
  ErrorBoxCall caller("message", "error-box-without-display-stderr.txt");
  // Without a display the caller must end on its own within ten seconds, having only printed the
  // message.
  const std::optional<int> status = caller.Ended(10s);
  ASSERT_TRUE(status) << "the caller waited for a box that cannot be shown";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ(caller.Printed(), "tavrel: message\n");
}

TEST(DialogsWithoutDisplay, MissingCompanionGivesFailureValues) {
  // The X server is there, so only the missing companion path can explain the failure values.
  PrivateXServer x(PrivateXServer::WindowManager::kNone);
  ScopedDisplay display(x.Display().c_str());
  DialogClient client("/nonexistent/tavrel-dialog");
  EXPECT_EQ(client.MessageBox("text", "caption", 1), 0);
  EXPECT_EQ(client.InputBox("caption", "prompt", "the default"), "the default");
  EXPECT_FALSE(client.ShowError("tavrel", "message"));
}

}  // namespace
}  // namespace tavrel::e2e
