// Exec and Shell with real child processes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/win32/win32_process_launcher.h"
#include "tests/platform/win32/win32_test_support.h"
// After windows.h:
#include <shellapi.h>

namespace tavrel::platform {
namespace {

using testing::TempFolder;

// Each case has the test child exit with the given code. Codes above 2^31, such as 3000000000 and
// 4294967295, must come back as those positive numbers and not as negative 32-bit values, which is
// why expected is 64-bit.
TEST(Win32ProcessLauncher, WaitedExitCodesComeBackUnsigned) {
  Win32ProcessLauncher launcher;
  struct Case {
    const char* code;
    std::int64_t expected;
  };
  for (const Case& c :
       {Case{"0", 0}, Case{"3", 3}, Case{"4294967295", 4294967295LL}, Case{"3000000000", 3000000000LL}}) {
    EXPECT_EQ(launcher.Exec(TAVREL_TEST_CHILD, std::string("exit ") + c.code, true), c.expected) << c.code;
  }
}

TEST(Win32ProcessLauncher, NotWaitingGivesMinusOne) {
  Win32ProcessLauncher launcher;
  TempFolder folder;
  const auto out = folder.Path() / "line.txt";
  // Without waiting, Exec returns -1 at once, so success is shown only by the output file the
  // child writes later.
  EXPECT_EQ(launcher.Exec(TAVREL_TEST_CHILD, "cmdline " + out.string(), false), -1);
  // The child still runs to its end on its own.
  EXPECT_TRUE(testing::WaitUntil([&] { return std::filesystem::exists(out) && std::filesystem::file_size(out) > 0; }));
}

TEST(Win32ProcessLauncher, CommandLineIsTheQuotedPathABlankAndTheRest) {
  Win32ProcessLauncher launcher;
  TempFolder folder;
  const auto out = folder.Path() / "line.txt";
  // The doubled blank and both kinds of quotes in the rest must reach the child untouched, since
  // it writes its whole command line to the file.
  const std::string rest = "cmdline " + out.string() + " 'a b'  \"c\"";
  ASSERT_EQ(launcher.Exec(TAVREL_TEST_CHILD, rest, true), 0);
  std::ifstream in(out, std::ios::binary);
  std::stringstream seen;
  seen << in.rdbuf();
  EXPECT_EQ(seen.str(), "\"" + std::string(TAVREL_TEST_CHILD) + "\" " + rest);
}

// A missing program gives 0 whether or not Exec waits, which keeps it apart from the -1 of a child
// that was not waited for.
TEST(Win32ProcessLauncher, MissingProgramGivesZero) {
  Win32ProcessLauncher launcher;
  TempFolder folder;
  const std::string missing = (folder.Path() / "nothere.exe").string();
  EXPECT_EQ(launcher.Exec(missing, "", true), 0);
  EXPECT_EQ(launcher.Exec(missing, "", false), 0);
  EXPECT_EQ(launcher.Exec("C:\\nothere.exe", "", true), 0);
}

TEST(Win32ProcessLauncher, ShellOpensAProgramAndReportsAMissingFile) {
  Win32ProcessLauncher launcher;
  TempFolder folder;
  const auto out = folder.Path() / "shell.txt";
  // A result above 32 counts as success; a missing document gives exactly SE_ERR_FNF.
  EXPECT_GT(launcher.ShellOpen(TAVREL_TEST_CHILD, "cmdline " + out.string()), 32u);
  EXPECT_TRUE(testing::WaitUntil([&] { return std::filesystem::exists(out) && std::filesystem::file_size(out) > 0; }));
  EXPECT_EQ(launcher.ShellOpen((folder.Path() / "nothere.txt").string(), ""), static_cast<std::uint32_t>(SE_ERR_FNF));
}

}  // namespace
}  // namespace tavrel::platform
