/*
 * Tests PosixProcessLauncher. Exec runs a program with a command line split into words by
 * SplitCommandLine; ShellOpen runs an executable itself or hands a document, folder or URI to
 * xdg-open. The argv recorder writes every word it receives, so the quoting rows compare the split
 * words with what actually arrived. A waited Exec returns the exit code, or 128 plus the signal
 * number, while one not waited on returns -1 at once and runs in a new session; a program that
 * cannot start gives 0 and a LastError text. Helpers read /proc for this process's children and
 * their states, and PATH is set per test to choose which folders are searched.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/command_line_words.h"
#include "platform/linux/posix_process_launcher.h"
#include "platform/stop_signals.h"

namespace tavrel::platform {
namespace {

namespace fs = std::filesystem;

// A scratch folder of the test's own, removed afterwards.
class TempDir {
 public:
  // mkdtemp replaces the XXXXXX in place, so the pattern needs a writable buffer of its own.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tavrel-launcher-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form keeps the destructor from throwing if removal fails.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value, or its absence, is saved before overwriting, so the destructor can restore or
  // unset it.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteScript(const fs::path& path, const std::string& body) {
  // Gives the script a /bin/sh line and owner read, write and execute rights, so it can be run by
  // path.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
}

// Splits at each NUL; bytes after the last NUL are dropped, which suits the recorder since it ends
// every word with one.
std::vector<std::string> SplitNulTerminated(const std::string& bytes) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') {
      words.push_back(bytes.substr(start, i - start));
      start = i + 1;
    }
  }
  return words;
}

// Waits up to five seconds for a condition that a child process brings about.
template <typename Condition>
bool Eventually(Condition condition) {
  // 500 tries 10 ms apart make the five seconds; the check after the loop catches a condition that
  // came true during the last sleep.
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

struct ChildState {
  pid_t pid;
  char state;  // R, S, Z, ...
};

// The processes whose parent is this one, from /proc, leaving out those in `except` (what earlier tests of
// the same run left behind with launchers that are gone).
std::vector<ChildState> OurChildren(const std::vector<ChildState>& except = {}) {
  // Only all-digit entries of /proc are processes. State and parent follow the last ')' of stat,
  // because the command name in parentheses may itself hold spaces or ')'.
  std::vector<ChildState> children;
  const pid_t self = ::getpid();
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadFile(entry.path() / "stat");
    const std::size_t paren = stat.rfind(')');
    if (paren == std::string::npos) continue;
    std::istringstream rest(stat.substr(paren + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    const auto pid = static_cast<pid_t>(std::stoi(name));
    // Exceptions are matched by pid alone.
    const bool excepted = std::any_of(except.begin(), except.end(), [&](const ChildState& c) { return c.pid == pid; });
    if (parent == self && !excepted) children.push_back({pid, state});
  }
  return children;
}

// State 'Z' is a child that has ended but has not yet been waited for.
bool HasZombieChild(const std::vector<ChildState>& except) {
  for (const ChildState& child : OurChildren(except)) {
    if (child.state == 'Z') return true;
  }
  return false;
}

// The path of the argv recorder program.
const std::string kRecorder = ARGV_RECORDER_PATH;

// ---- Exec: arguments reach the program exactly as the quoting rules split them ----

struct QuotingCase {
  const char* name;
  const char* command_line;
  std::vector<std::string> expected;
};

void PrintTo(const QuotingCase& c, std::ostream* os) { *os << c.name; }

class ExecQuotingTest : public ::testing::TestWithParam<QuotingCase> {};

// The same line is checked twice: SplitCommandLine's words directly, then what the recorder
// received through Exec, so the launcher neither adds nor drops a word.
TEST_P(ExecQuotingTest, ChildReceivesTheSplitWords) {
  const QuotingCase& c = GetParam();
  EXPECT_EQ(SplitCommandLine(c.command_line), c.expected);

  TempDir dir;
  const fs::path out = dir.path() / "argv";
  ScopedEnv env("ARGV_RECORDER_OUT", out.string());
  PosixProcessLauncher launcher;
  // A waited Exec returns the recorder's exit code, and that is 0 only if it wrote and closed its
  // file.
  ASSERT_EQ(launcher.Exec(kRecorder, c.command_line, true), 0) << launcher.LastError();
  EXPECT_EQ(SplitNulTerminated(ReadFile(out)), c.expected);
}

// In double quotes a backslash escapes only ", \, $ and otherwise stays, so "keep\n" keeps both
// characters. No shell is involved, so $HOME, globs, pipes and redirections arrive as literal
// words. High bytes pass through unchanged, and an escaped blank joins two words into one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecQuotingTest,
    ::testing::Values(QuotingCase{"Empty", "", {}}, QuotingCase{"OnlyBlanks", " \t  ", {}},
                      QuotingCase{"BlanksSeparate", "  a  b\tc\nd ", {"a", "b", "c", "d"}},
                      QuotingCase{"SingleQuotesKeepEverything", R"('a b' 'x\y' '"')", {"a b", R"(x\y)", "\""}},
                      QuotingCase{"DoubleQuotesKeepBlanks", R"("a b"  "c'd")", {"a b", "c'd"}},
                      QuotingCase{"BackslashInDoubleQuotes",
                                  R"("q\"q" "b\\s" "d\$" "keep\n")",
                                  {"q\"q", R"(b\s)", "d$", R"(keep\n)"}},
                      QuotingCase{"BackslashOutsideQuotes", R"(a\ b c\"d \\ \')", {"a b", "c\"d", "\\", "'"}},
                      QuotingCase{"QuotesJoinWithPlainText", R"(pre'mid dle'"post")", {"premid dlepost"}},
                      QuotingCase{"EmptyQuotedWords", R"('' "" x)", {"", "", "x"}},
                      QuotingCase{"NoExpansion",
                                  "$HOME * ~ ; | && `id` $(id) > out",
                                  {"$HOME", "*", "~", ";", "|", "&&", "`id`", "$(id)", ">", "out"}},
                      QuotingCase{"UnclosedQuoteRunsToTheEnd", "a 'b c", {"a", "b c"}},
                      QuotingCase{"MultibyteBytesPassThrough",
                                  "\xE3\x81\x82 \x82\xA0\\ x \xFF",
                                  {"\xE3\x81\x82", "\x82\xA0 x", "\xFF"}}),
    [](const ::testing::TestParamInfo<QuotingCase>& case_info) { return std::string(case_info.param.name); });

// ---- Exec: waiting, exit status, failures ----

TEST(ExecTest, WaitedProgramGivesItsExitCodeOrSignal) {
  PosixProcessLauncher launcher;
  // A bare "sh" is looked up through PATH; "/bin/sh" is used as given.
  EXPECT_EQ(launcher.Exec("sh", "-c 'exit 3'", true), 3);
  EXPECT_EQ(launcher.Exec("/bin/sh", "-c 'exit 0'", true), 0);
  EXPECT_EQ(launcher.Exec("sh", "-c 'exit 255'", true), 255);
  // A child killed by a signal gives 128 plus its number, as a shell reports it: SIGKILL is 9, so
  // 137.
  EXPECT_EQ(launcher.Exec("sh", "-c 'kill -KILL $$'", true), 128 + SIGKILL);
  EXPECT_EQ(launcher.Exec("sh", "-c 'kill -TERM $$'", true), 128 + SIGTERM);
}

// The stop request polls for the pid file, so the stop comes only once the shell has started. Exec
// must then return 0 without waiting, and the still sleeping child is killed by the test itself.
TEST(ExecTest, AStopEndsTheWaitAndLeavesTheProgramRunning) {
  EXPECT_EXIT(
      {
        static const std::string pid_file = "/tmp/tavrel-exec-stop-" + std::to_string(::getpid());
        // The stop is asked for once the program has begun.
        SetPolledStopRequest([] {
          // True once the file holds a pid.
          std::ifstream in(pid_file);
          pid_t pid = 0;
          return static_cast<bool>(in >> pid);
        });
        PosixProcessLauncher launcher;
        const std::int64_t result = launcher.Exec("sh", "-c 'echo $$ > " + pid_file + "; exec sleep 600'", true);
        std::ifstream in(pid_file);
        pid_t child = 0;
        in >> child;
        std::remove(pid_file.c_str());
        const bool running = child > 0 && ::kill(child, 0) == 0;
        if (child > 0) ::kill(child, SIGKILL);
        std::_Exit(result == 0 && running ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ExecTest, SignalsWeIgnoreAreDefaultAgainInTheChild) {
  // A caller that ignores SIGPIPE (as programs writing to sockets do) must not hand that on.
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  PosixProcessLauncher launcher;
  // 128 + SIGPIPE shows the child died of the signal instead of inheriting the ignore.
  EXPECT_EQ(launcher.Exec("sh", "-c 'kill -PIPE $$'", true), 128 + SIGPIPE);
  ::sigaction(SIGPIPE, &old, nullptr);
}

// Cases: a missing absolute path, an unknown bare name, a text file without execute rights, an
// executable that begins like an ELF file but is not one, a folder, and an empty name. Each must
// give 0 with a LastError, waited or not.
TEST(ExecTest, ProgramThatCannotStartGivesZero) {
  TempDir dir;
  const fs::path not_executable = dir.path() / "plain.txt";
  std::ofstream(not_executable) << "text\n";
  const fs::path no_interpreter = dir.path() / "no-shebang";
  std::ofstream(no_interpreter) << "\x7f"
                                   "ELFbroken";
  fs::permissions(no_interpreter, fs::perms::owner_all);

  PosixProcessLauncher launcher;
  for (const std::string& path :
       {(dir.path() / "missing").string(), std::string("tavrel-no-such-program-here"), not_executable.string(),
        no_interpreter.string(), dir.path().string(), std::string()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(launcher.Exec(path, "", true), 0);
    EXPECT_FALSE(launcher.LastError().empty());
    EXPECT_EQ(launcher.Exec(path, "x", false), 0);
  }
  EXPECT_EQ(launcher.Exec(dir.path() / "missing", "", true), 0);
  // A name with '/' goes through posix_spawn, a bare name through posix_spawnp, and LastError
  // names the call and its errno.
  EXPECT_EQ(launcher.LastError(), "posix_spawn: ENOENT (No such file or directory)");
  EXPECT_EQ(launcher.Exec("tavrel-no-such-program-here", "", true), 0);
  EXPECT_EQ(launcher.LastError(), "posix_spawnp: ENOENT (No such file or directory)");
}

TEST(ExecTest, BareNameIsSearchedOnPathOnly) {
  TempDir dir;
  WriteScript(dir.path() / "tavrel-test-prog", "exit 7");
  PosixProcessLauncher launcher;
  {
    ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
    EXPECT_EQ(launcher.Exec("tavrel-test-prog", "", true), 7);
  }
  // Not found through the current directory when PATH does not name it.
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir.path());
  ScopedEnv path("PATH", "/usr/bin:/bin");
  // The script lies in the current directory and not on PATH, so the bare name fails; "./" makes
  // it a path, and it runs.
  EXPECT_EQ(launcher.Exec("tavrel-test-prog", "", true), 0);
  EXPECT_EQ(launcher.Exec("./tavrel-test-prog", "", true), 7);
  fs::current_path(old_cwd);
}

// A decoy of the same name in the current directory is never run, whatever PATH holds: empty
// entries (at the start, the end or in the middle) and relative ones stand for the current directory.
TEST(ExecTest, DecoyInTheCurrentDirectoryIsNeverRun) {
  TempDir dir;
  const fs::path work = dir.path() / "work";
  const fs::path bin = dir.path() / "bin";
  fs::create_directories(work);
  fs::create_directories(bin);
  const fs::path marker = dir.path() / "decoy-ran";
  WriteScript(work / "tavrel-decoy", "touch '" + marker.string() + "'; exit 7");
  WriteScript(work / "xdg-open", "touch '" + marker.string() + "'; exit 7");
  WriteScript(bin / "xdg-open", "printf '%s' \"$1\" > \"$0.args\"");
  const fs::path old_cwd = fs::current_path();
  fs::current_path(work);

  const std::string absolute = bin.string() + ":/usr/bin:/bin";
  // The values put an empty entry at the end, at the start and in the middle, a "." entry, a
  // relative "work" entry, and an entirely empty PATH. Honouring any of these would search the
  // current folder.
  for (const std::string& path_value : {absolute + ":", ":" + absolute, bin.string() + "::/usr/bin:/bin",
                                        "." + std::string(":") + absolute, "work:" + absolute, std::string("")}) {
    SCOPED_TRACE("PATH=" + path_value);
    ScopedEnv path("PATH", path_value);
    PosixProcessLauncher launcher;
    EXPECT_EQ(launcher.Exec("tavrel-decoy", "", true), 0);
    EXPECT_EQ(launcher.LastError(), "posix_spawnp: ENOENT (No such file or directory)");
    EXPECT_EQ(launcher.Exec("tavrel-decoy", "", false), 0);
    // Shell hands the file in the current directory to the opener as a document instead.
    const std::uint32_t opened = launcher.ShellOpen("tavrel-decoy", "");
    if (path_value.empty()) {
      EXPECT_EQ(opened, PosixProcessLauncher::kShellNoAssociation);
    } else {
      EXPECT_EQ(opened, PosixProcessLauncher::kShellOpened);
      ASSERT_TRUE(Eventually([&] { return ReadFile(bin / "xdg-open.args") == "tavrel-decoy"; }));
      fs::remove(bin / "xdg-open.args");
    }
    // No marker means neither decoy in the work folder ran.
    EXPECT_FALSE(fs::exists(marker));
  }
  // Named with a "/", the same file runs.
  PosixProcessLauncher launcher;
  // With a '/' in the name, the same file is run by path.
  EXPECT_EQ(launcher.Exec("./tavrel-decoy", "", true), 7);
  EXPECT_TRUE(fs::exists(marker));
  fs::current_path(old_cwd);
}

TEST(ExecTest, NotWaitedProgramReturnsAtOnceAndLeavesNoZombie) {
  TempDir dir;
  const fs::path release = dir.path() / "release";
  const std::vector<ChildState> earlier = OurChildren();
  PosixProcessLauncher launcher;
  // The child waits for a file that only appears after Exec has returned, so Exec cannot have waited.
  const std::string command = "-c 'while [ ! -e \"$0\" ]; do sleep 0.01; done' '" + release.string() + "'";
  // -1 is Exec's return for a program it does not wait on.
  ASSERT_EQ(launcher.Exec("sh", command, false), -1);
  // Exactly one new child, still running.
  ASSERT_EQ(OurChildren(earlier).size(), 1u);
  EXPECT_NE(OurChildren(earlier)[0].state, 'Z');

  std::ofstream(release) << "";
  // Once released the child ends and stays a zombie, since nothing has waited for it yet.
  ASSERT_TRUE(Eventually([&] { return HasZombieChild(earlier); })) << "the child never ended";
  // Any later call collects it.
  EXPECT_EQ(launcher.Exec("true", "", true), 0);
  EXPECT_TRUE(OurChildren(earlier).empty());
}

// The session id of the process that wrote its /proc/self/stat into the file.
pid_t SessionOf(const fs::path& stat_copy) {
  // After ')' come state, parent, process group and then the session id.
  const std::string stat = ReadFile(stat_copy);
  std::istringstream rest(stat.substr(stat.rfind(')') + 1));
  char state = 0;
  pid_t parent = 0, group = 0, session = 0;
  rest >> state >> parent >> group >> session;
  return session;
}

TEST(ExecTest, OnlyNotWaitedProgramsLeaveOurSession) {
  TempDir dir;
  const fs::path waited = dir.path() / "waited";
  const fs::path detached = dir.path() / "detached";
  PosixProcessLauncher launcher;
  ASSERT_EQ(launcher.Exec("sh", "-c 'cat /proc/self/stat > \"$0\"' '" + waited.string() + "'", true), 0);
  ASSERT_EQ(
      launcher.Exec("sh", "-c 'cat /proc/self/stat > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"' '" + detached.string() + "'",
                    false),
      -1);
  ASSERT_TRUE(Eventually([&] { return fs::exists(detached); }));
  // The waited child shares this process's session, while the one not waited on runs in another.
  EXPECT_EQ(SessionOf(waited), ::getsid(0));
  EXPECT_NE(SessionOf(detached), ::getsid(0));
}

TEST(ExecTest, ManyNotWaitedProgramsDoNotPileUp) {
  const std::vector<ChildState> earlier = OurChildren();
  PosixProcessLauncher launcher;
  // Each of the 20 returns -1 at once; once all have ended they are zombies, not reaped yet.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(launcher.Exec("true", "", false), -1);
  ASSERT_TRUE(Eventually([&] {
    for (const ChildState& child : OurChildren(earlier)) {
      if (child.state != 'Z') return false;
    }
    return true;
  }));
  // Even a call that fails to start a program (result 0) reaps every ended child.
  EXPECT_EQ(launcher.Exec("/nonexistent/tavrel", "", false), 0);
  EXPECT_TRUE(OurChildren(earlier).empty());
}

// ---- ShellOpen ----

TEST(ShellOpenTest, MissingPathIsFileNotFound) {
  PosixProcessLauncher launcher;
  // A missing absolute path, an empty name and a bare name with no such file in the current folder
  // all give kShellFileNotFound.
  EXPECT_EQ(launcher.ShellOpen("/nonexistent/tavrel/report.txt", ""), PosixProcessLauncher::kShellFileNotFound);
  EXPECT_EQ(launcher.ShellOpen("", ""), PosixProcessLauncher::kShellFileNotFound);
  EXPECT_EQ(launcher.ShellOpen("tavrel-no-such-document", ""), PosixProcessLauncher::kShellFileNotFound);
}

TEST(ShellOpenTest, ExecutableRunsWithItsArgumentsWithoutWaiting) {
  TempDir dir;
  const fs::path out = dir.path() / "argv";
  ScopedEnv env("ARGV_RECORDER_OUT", out.string());
  PosixProcessLauncher launcher;
  // The executable gets its arguments split as Exec splits them, with $HOME kept literal.
  // ShellOpen does not wait, so the test waits for three words.
  EXPECT_EQ(launcher.ShellOpen(kRecorder, "one 'two words' $HOME"), PosixProcessLauncher::kShellOpened);
  ASSERT_TRUE(Eventually([&] { return SplitNulTerminated(ReadFile(out)).size() == 3; }));
  EXPECT_EQ(SplitNulTerminated(ReadFile(out)), (std::vector<std::string>{"one", "two words", "$HOME"}));
}

// A stand-in opener on PATH records what it was handed; the real one would start a desktop program.
class ShellOpenDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_.path() / "bin");
    WriteScript(dir_.path() / "bin" / "xdg-open", "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.args\"");
  }
  std::vector<std::string> OpenerArguments() {
    const fs::path args = dir_.path() / "bin" / "xdg-open.args";
    // Eventually's result is ignored; if the file never appears, the comparison that follows fails
    // instead.
    Eventually([&] { return fs::exists(args) && !ReadFile(args).empty(); });
    return SplitNulTerminated(ReadFile(args));
  }

  TempDir dir_;
};

TEST_F(ShellOpenDocumentTest, DocumentGoesToXdgOpenAsOneArgument) {
  // A name full of shell syntax must reach xdg-open as one unchanged argument; the arguments given
  // to ShellOpen for a document are not passed on.
  const fs::path document = dir_.path() / "report $HOME; rm -rf x `id`.txt";
  std::ofstream(document) << "text\n";
  ScopedEnv path("PATH", (dir_.path() / "bin").string() + ":/usr/bin:/bin");
  PosixProcessLauncher launcher;
  EXPECT_EQ(launcher.ShellOpen(document.string(), "ignored args"), PosixProcessLauncher::kShellOpened);
  EXPECT_EQ(OpenerArguments(), std::vector<std::string>{document.string()});
}

TEST_F(ShellOpenDocumentTest, NameLikeAnOptionIsNotReadAsOne) {
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir_.path());
  std::ofstream("--help") << "text\n";
  ScopedEnv path("PATH", (dir_.path() / "bin").string() + ":/usr/bin:/bin");
  PosixProcessLauncher launcher;
  EXPECT_EQ(launcher.ShellOpen("--help", ""), PosixProcessLauncher::kShellOpened);
  // The "./" prefix keeps the opener from reading the name as an option.
  EXPECT_EQ(OpenerArguments(), std::vector<std::string>{"./--help"});
  fs::current_path(old_cwd);
}

TEST_F(ShellOpenDocumentTest, FolderAndUriGoToXdgOpen) {
  ScopedEnv path("PATH", (dir_.path() / "bin").string() + ":/usr/bin:/bin");
  PosixProcessLauncher launcher;
  // A name with a scheme such as https: goes to xdg-open even though no such file exists.
  EXPECT_EQ(launcher.ShellOpen("https://example.invalid/a b", ""), PosixProcessLauncher::kShellOpened);
  EXPECT_EQ(OpenerArguments(), std::vector<std::string>{"https://example.invalid/a b"});
  // Removing the args file makes the next wait see only the folder call's output.
  fs::remove(dir_.path() / "bin" / "xdg-open.args");
  EXPECT_EQ(launcher.ShellOpen(dir_.path().string(), ""), PosixProcessLauncher::kShellOpened);
  EXPECT_EQ(OpenerArguments(), std::vector<std::string>{dir_.path().string()});
}

TEST(ShellOpenTest, MissingXdgOpenIsNoAssociation) {
  TempDir dir;
  const fs::path document = dir.path() / "report.txt";
  std::ofstream(document) << "text\n";
  // PATH names only a folder that does not exist, so no xdg-open is found. A document and a mailto
  // URI then give no association rather than file not found.
  ScopedEnv path("PATH", (dir.path() / "empty-bin").string());
  PosixProcessLauncher launcher;
  EXPECT_EQ(launcher.ShellOpen(document.string(), ""), PosixProcessLauncher::kShellNoAssociation);
  EXPECT_EQ(launcher.ShellOpen("mailto:someone@example.invalid", ""), PosixProcessLauncher::kShellNoAssociation);
}

}  // namespace
}  // namespace tavrel::platform
