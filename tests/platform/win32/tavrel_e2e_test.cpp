// tavrel.exe end to end on the desktop: the default text in the foreground window's title, following
// the foreground, exclusions, a second launch, a polite close, a quit message or the end of the session
// stopping it, script mode, failures at start-up in an error box; and tavrel-eval's exact bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "messages/messages.h"
#include "platform/user_language.h"
#include "tests/platform/win32/win32_test_support.h"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kBlockName[] = "Zuvozur Useing Memory Area";

// The default text for what this machine reports (Wine answers from the host it runs on).
std::string ExpectedDefaultText() {
  SYSTEM_POWER_STATUS status{};
  ::GetSystemPowerStatus(&status);
  return std::string("  - ") + (status.ACLineStatus == 1 ? "AC " : "DC ") + std::to_string(status.BatteryLifePercent) +
         "%" + ((status.BatteryFlag & 8) != 0 ? " Charging" : "");
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
  return out;
}

// A copy of tavrel.exe in a folder of its own, so that its exclusion list lands there.
class InstalledProgram {
 public:
  InstalledProgram() : program_(folder_.Path() / "tavrel.exe") { fs::copy_file(TAVREL_PROGRAM, program_); }
  const fs::path& Program() const { return program_; }
  fs::path ExclusionList() const { return folder_.Path() / "tavrel.tvx"; }
  fs::path Folder() const { return folder_.Path(); }
  std::unique_ptr<ChildProcess> Start(const std::string& arguments = "") const {
    return std::make_unique<ChildProcess>(Quoted(program_) + (arguments.empty() ? "" : " " + arguments));
  }

 private:
  TempFolder folder_;
  fs::path program_;
};

// The error box of a process: its text once shown; the box is then closed with OK.
std::string AnswerErrorBox(const ChildProcess& process) {
  HWND box = nullptr;
  WaitUntil([&] {
    for (HWND window : process.Windows()) {
      char window_class[32] = {};
      ::GetClassNameA(window, window_class, sizeof window_class);
      if (std::string(window_class) == "#32770" && ::IsWindowVisible(window)) box = window;
    }
    return box != nullptr;
  });
  if (box == nullptr) return "(no error box)";
  wchar_t text[1024] = {};
  ::GetWindowTextW(::GetDlgItem(box, 0xFFFF), text, 1024);
  wchar_t title[64] = {};
  ::GetWindowTextW(box, title, 64);
  ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return WideToUtf8(title) + ": " + WideToUtf8(text);
}

class TavrelE2E : public ::testing::Test {
 protected:
  // Makes window the foreground window and waits until the desktop says so.
  void Activate(HWND window) {
    windows_.Activate(window);
    ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == window; })) << TitleOf(window);
  }

  WindowThread windows_;
  InstalledProgram installed_;
};

TEST_F(TavrelE2E, DefaultTextFollowsTheForegroundAndASecondLaunchStopsIt) {
  const std::string text = ExpectedDefaultText();
  // The window manager may give a new window the focus late: the one to start in is made last.
  HWND other = windows_.Create("Other");
  HWND editor = windows_.Create("Editor");
  Activate(editor);
  auto first = installed_.Start();
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(editor) == "Editor" + text; })) << TitleOf(editor);
  // The exclusion list was created empty beside the executable.
  EXPECT_TRUE(fs::exists(installed_.ExclusionList()));
  EXPECT_EQ(fs::file_size(installed_.ExclusionList()), 0u);

  // Switching windows: the text moves, the window left gets its title back.
  Activate(other);
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(other) == "Other" + text; })) << TitleOf(other);
  EXPECT_EQ(TitleOf(editor), "Editor");
  Activate(editor);
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(editor) == "Editor" + text; })) << TitleOf(editor);
  EXPECT_EQ(TitleOf(other), "Other");

  // A second launch only asks the first to stop; both end normally and the title comes back.
  auto second = installed_.Start();
  ASSERT_TRUE(second->WaitForEnd());
  EXPECT_EQ(second->ExitCode(), 0u);
  ASSERT_TRUE(first->WaitForEnd());
  EXPECT_EQ(first->ExitCode(), 0u);
  EXPECT_EQ(TitleOf(editor), "Editor");

  // Once both have ended the block is gone: a new launch runs again.
  auto third = installed_.Start();
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(editor) == "Editor" + text; })) << TitleOf(editor);
  installed_.Start()->WaitForEnd();
  ASSERT_TRUE(third->WaitForEnd());
  EXPECT_EQ(third->ExitCode(), 0u);
}

TEST_F(TavrelE2E, ExcludedWindowsAreLeftAlone) {
  std::ofstream(installed_.ExclusionList(), std::ios::binary) << "\r\nSecret\r\n";
  const std::string text = ExpectedDefaultText();
  // The window manager may give a new window the focus late: the one to start in is made last.
  HWND secret = windows_.Create("Secret notes");
  HWND editor = windows_.Create("Editor");
  Activate(editor);
  auto running = installed_.Start();
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(editor) == "Editor" + text; })) << TitleOf(editor);
  // The refresh that gives the editor its title back is the one that looked at the excluded window.
  Activate(secret);
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(editor) == "Editor"; })) << TitleOf(editor);
  EXPECT_EQ(TitleOf(secret), "Secret notes");
  installed_.Start()->WaitForEnd();
  ASSERT_TRUE(running->WaitForEnd());
  EXPECT_EQ(running->ExitCode(), 0u);
  EXPECT_EQ(TitleOf(secret), "Secret notes");
  EXPECT_EQ(ReadAll(installed_.ExclusionList()), "\r\nSecret\r\n");
}

TEST_F(TavrelE2E, APoliteCloseStopsItCleanly) {
  const std::string text = ExpectedDefaultText();
  HWND editor = windows_.Create("Editor");
  Activate(editor);
  auto running = installed_.Start();
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(editor) == "Editor" + text; })) << TitleOf(editor);
  // What "taskkill" without /F does: WM_CLOSE to the process's top-level windows.
  for (HWND window : running->Windows()) ::PostMessageA(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(running->WaitForEnd());
  EXPECT_EQ(running->ExitCode(), 0u);
  EXPECT_EQ(TitleOf(editor), "Editor");
}

TEST_F(TavrelE2E, TheEndOfTheSessionStopsItCleanly) {
  const std::string text = ExpectedDefaultText();
  HWND editor = windows_.Create("Editor");
  Activate(editor);
  auto running = installed_.Start();
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(editor) == "Editor" + text; })) << TitleOf(editor);
  // What the system sends every top-level window when the session ends.
  for (HWND window : running->Windows()) {
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &answer);
  }
  for (HWND window : running->Windows()) {
    ::SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, nullptr);
  }
  ASSERT_TRUE(running->WaitForEnd());
  EXPECT_EQ(running->ExitCode(), 0u);
  EXPECT_EQ(TitleOf(editor), "Editor");
}

// What ends the message loop of any Windows program, WM_QUIT to the thread that reads its messages,
// ends Tavrel as a stop does: while it waits between refreshes, and while a script runs (a loop that
// never ends, served by the script's message pump).
TEST_F(TavrelE2E, AQuitMessageStopsItCleanly) {
  const fs::path endless = installed_.Folder() / "endless.krv";
  std::ofstream(endless, std::ios::binary) << "VAR x: Integer;\r\nBEGIN\r\n  WHILE True DO x := x + 1\r\nEND.\r\n";
  const std::string text = ExpectedDefaultText();
  HWND editor = windows_.Create("Editor");
  Activate(editor);
  for (const bool in_script : {false, true}) {
    SCOPED_TRACE(in_script ? "in a script" : "waiting");
    auto running = installed_.Start(in_script ? Quoted(endless) : "");
    if (!in_script) {
      ASSERT_TRUE(WaitUntil([&] { return TitleOf(editor) == "Editor" + text; })) << TitleOf(editor);
    }
    // The thread has no queue until it first asks for its messages.
    ASSERT_TRUE(WaitUntil([&] { return ::PostThreadMessageA(running->MainThreadId(), WM_QUIT, 0, 0) != FALSE; }));
    ASSERT_TRUE(running->WaitForEnd());
    EXPECT_EQ(running->ExitCode(), 0u);
    EXPECT_EQ(TitleOf(editor), "Editor");
  }
}

// Japanese and an emoji in a title, which no single-byte ANSI code page carries: read back through the
// wide call, the window keeps every character while our text is in its title and after.
TEST_F(TavrelE2E, ATitleOutsideTheCodePageKeepsItsCharacters) {
  const std::wstring own = L"\u65e5\u672c\u8a9e \U0001F600 Editor";
  const std::string text = ExpectedDefaultText();
  const std::wstring spliced = own + std::wstring(text.begin(), text.end());
  HWND editor = windows_.CreateUnicode(L"Editor");
  ASSERT_TRUE(::SetWindowTextW(editor, own.c_str()));
  Activate(editor);
  auto running = installed_.Start();
  EXPECT_TRUE(WaitUntil([&] { return WideTitleOf(editor) == spliced; })) << WideToUtf8(WideTitleOf(editor));
  installed_.Start()->WaitForEnd();
  ASSERT_TRUE(running->WaitForEnd());
  EXPECT_EQ(running->ExitCode(), 0u);
  EXPECT_EQ(WideTitleOf(editor), own);
}

// Time from a polite close to the end of the process.
std::chrono::milliseconds TimeToStop(ChildProcess& running) {
  const auto start = std::chrono::steady_clock::now();
  for (HWND window : running.Windows()) ::PostMessageA(window, WM_CLOSE, 0, 0);
  if (!running.WaitForEnd()) return std::chrono::milliseconds::max();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// A program in the foreground stops reading its queue with our text in its title: the running copy
// still stops (waiting for it no more than 2 s), a new copy starts and serves another window.
TEST_F(TavrelE2E, AHungWindowInTheForegroundHoldsNothing) {
  const std::string text = ExpectedDefaultText();
  const std::wstring spliced = std::wstring(kHungTitle) + std::wstring(text.begin(), text.end());
  HWND other = windows_.Create("Other");
  HungWindowProcess hung(TAVREL_HUNG_WINDOW);
  ASSERT_NE(hung.Window(), nullptr);
  ASSERT_EQ(::GetForegroundWindow(), hung.Window());
  auto first = installed_.Start();
  ASSERT_TRUE(WaitUntil([&] { return WideTitleOf(hung.Window()) == spliced; }))
      << WideToUtf8(WideTitleOf(hung.Window()));
  hung.Hang();
  // Taking our text out of the hung window is all that is left to do.
  const std::chrono::milliseconds first_stop = TimeToStop(*first);
  EXPECT_EQ(first->ExitCode(), 0u);

  // The next copy finds our text still there: the repair, then the hung window in the foreground.
  auto second = installed_.Start();
  ::Sleep(1500);
  Activate(other);
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(other) == "Other" + text; })) << TitleOf(other);
  const std::chrono::milliseconds second_stop = TimeToStop(*second);
  EXPECT_EQ(second->ExitCode(), 0u);
  EXPECT_EQ(TitleOf(other), "Other");
  std::printf("stopped with a hung window: %lld ms in the foreground, %lld ms after it\n",
              static_cast<long long>(first_stop.count()), static_cast<long long>(second_stop.count()));
  // A behaviour bound, generous for Wine: the stop's wait of 2 s for a window that has not answered a
  // write, well within what a wait on the program would take (forever).
  EXPECT_LT(first_stop, std::chrono::milliseconds(3500));
  EXPECT_LT(second_stop, std::chrono::milliseconds(3500));
  hung.Wake();
}

// The window in the foreground stops reading its queue with our text in its title, and then Tavrel is
// stopped: the stop waits for it, up to 2 s. A window that answers within that time gets its own title
// back and keeps nothing of ours; one that stays hung holds the stop no longer, and afterwards has our
// text only together with the record from which the next copy takes it out.
TEST_F(TavrelE2E, AWindowHungAtTheStopIsWaitedForBriefly) {
  const std::string text = ExpectedDefaultText();
  const std::wstring spliced = std::wstring(kHungTitle) + std::wstring(text.begin(), text.end());
  for (const bool wakes : {true, false}) {
    SCOPED_TRACE(wakes ? "wakes 1 s after the stop" : "stays hung");
    HungWindowProcess hung(TAVREL_HUNG_WINDOW);
    ASSERT_NE(hung.Window(), nullptr);
    ASSERT_EQ(::GetForegroundWindow(), hung.Window());
    auto running = installed_.Start();
    ASSERT_TRUE(WaitUntil([&] { return WideTitleOf(hung.Window()) == spliced; }))
        << WideToUtf8(WideTitleOf(hung.Window()));
    hung.Hang();
    const auto start = std::chrono::steady_clock::now();
    for (HWND window : running->Windows()) ::PostMessageA(window, WM_CLOSE, 0, 0);
    if (wakes) {
      ::Sleep(1000);
      hung.Wake();
    }
    ASSERT_TRUE(running->WaitForEnd());
    const auto stop = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("stop with a window that %s: %lld ms\n", wakes ? "wakes after 1 s" : "stays hung",
                static_cast<long long>(stop.count()));
    EXPECT_EQ(running->ExitCode(), 0u);
    // A behaviour bound, generous for Wine: the wait of 2 s and the writes around it.
    EXPECT_LT(stop, std::chrono::milliseconds(3500));
    if (wakes) {
      EXPECT_EQ(WideTitleOf(hung.Window()), kHungTitle) << WideToUtf8(WideTitleOf(hung.Window()));
      EXPECT_EQ(::GetPropW(hung.Window(), L"TavrelTitleRecord.Hash"), nullptr);
      continue;
    }
    hung.Wake();
    // Once it has taken in everything sent to it before:
    DWORD_PTR answer = 0;
    ASSERT_NE(::SendMessageTimeoutA(hung.Window(), WM_NULL, 0, 0, 0, 10000, &answer), 0);
    const std::wstring left = WideTitleOf(hung.Window());
    const bool recorded = ::GetPropW(hung.Window(), L"TavrelTitleRecord.Hash") != nullptr;
    std::printf("left in the window that stayed hung: %s, %s\n", WideToUtf8(left).c_str(),
                recorded ? "with the record" : "no record");
    EXPECT_TRUE(left == kHungTitle || (left == spliced && recorded)) << WideToUtf8(left);
    // The next copy's start-up repair, then its stop.
    auto next = installed_.Start();
    EXPECT_TRUE(WaitUntil([&] { return WideTitleOf(hung.Window()) == spliced; }))
        << WideToUtf8(WideTitleOf(hung.Window()));
    installed_.Start()->WaitForEnd();
    ASSERT_TRUE(next->WaitForEnd());
    EXPECT_EQ(WideTitleOf(hung.Window()), kHungTitle) << WideToUtf8(WideTitleOf(hung.Window()));
    EXPECT_EQ(::GetPropW(hung.Window(), L"TavrelTitleRecord.Hash"), nullptr);
  }
}

TEST_F(TavrelE2E, ScriptModeShowsTheScriptsText) {
  const fs::path script = installed_.Folder() / "mark.krv";
  std::ofstream(script, std::ios::binary) << "begin\r\n  result := ' [' + IntToStr(ScVer) + ']';\r\nend.\r\n";
  HWND editor = windows_.Create("Editor");
  Activate(editor);
  auto running = installed_.Start(Quoted(script) + " 200");
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(editor) == "Editor [10]"; })) << TitleOf(editor);
  installed_.Start()->WaitForEnd();
  ASSERT_TRUE(running->WaitForEnd());
  EXPECT_EQ(running->ExitCode(), 0u);
  EXPECT_EQ(TitleOf(editor), "Editor");
}

TEST_F(TavrelE2E, ExclusionListThatCannotBeCreatedEndsWithItsName) {
  fs::create_directory(installed_.ExclusionList());  // a folder where the file should be
  auto running = installed_.Start();
  const std::string shown = AnswerErrorBox(*running);
  EXPECT_NE(shown.find("tavrel: "), std::string::npos) << shown;
  EXPECT_NE(shown.find(installed_.ExclusionList().string()), std::string::npos) << shown;
  ASSERT_TRUE(running->WaitForEnd());
  EXPECT_EQ(running->ExitCode(), 1u);
}

TEST_F(TavrelE2E, BlockNameTakenByAnotherObjectEndsWithTheBlocksName) {
  HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, kBlockName);
  ASSERT_NE(event, nullptr);
  auto running = installed_.Start();
  const std::string shown = AnswerErrorBox(*running);
  // In the language of the user's Windows interface, which this test shares with the program.
  const std::string expected = tavrel::messages::FormatText(tavrel::messages::MessageId::SharedMemoryOpen, {kBlockName},
                                                            tavrel::platform::UserLanguage());
  EXPECT_NE(shown.find(expected.substr(0, expected.find(" ("))), std::string::npos) << shown;
  ASSERT_TRUE(running->WaitForEnd());
  EXPECT_EQ(running->ExitCode(), 1u);
  ::CloseHandle(event);
}

// tavrel-eval prints the script's bytes and a bare LF, as on Linux.
TEST(TavrelEvalE2E, PrintsExactBytes) {
  TempFolder folder;
  const fs::path script = folder.Path() / "lines.krv";
  std::ofstream(script, std::ios::binary) << "begin result := 'a' + #13 + 'b' + #10 + 'c'; end.\r\n";
  const fs::path out = folder.Path() / "out.bin";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE file = ::CreateFileA(out.string().c_str(), GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = file;
  startup.hStdError = file;
  startup.hStdInput = nullptr;
  PROCESS_INFORMATION info{};
  std::string line = Quoted(TAVREL_EVAL_PROGRAM) + " --runs 2 " + Quoted(script);
  ASSERT_TRUE(::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
  ::CloseHandle(file);
  ::WaitForSingleObject(info.hProcess, 30000);
  DWORD code = 99;
  ::GetExitCodeProcess(info.hProcess, &code);
  ::CloseHandle(info.hProcess);
  ::CloseHandle(info.hThread);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(ReadAll(out), "a\rb\nc\na\rb\nc\n");
}

}  // namespace
}  // namespace tavrel::testing
