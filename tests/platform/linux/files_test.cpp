/*
 * Checks the file helpers against a scratch folder: FileExists and FileSizeOf on files, a folder,
 * a FIFO and missing paths; ReadRegularFile; the exclusion list path taken from XDG_CONFIG_HOME or
 * HOME; and LoadExclusionList, which creates a missing list empty and reads an existing one as
 * lines. Failures arrive as PlatformError, whose catalogue row and words let the same message be
 * shown in another language. A parameterized suite runs LoadExclusionList over the shared file
 * kinds plus three cases around kExclusionListLimit. Each case must either give one line of 'a'
 * bytes or a refusal whose text equals Refusal(path, outcome).
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "messages/messages.h"
#include "platform/errors.h"
#include "tests/support/file_kinds.h"

namespace tavrel::platform {

using messages::FormatText;
using messages::Language;
using messages::MessageId;
using messages::MessageLanguage;
namespace {

namespace fs = std::filesystem;
using tavrel::testing::CommonKinds;
using tavrel::testing::FileKindCase;
using tavrel::testing::LongCommandLine;
using tavrel::testing::Refusal;
using tavrel::testing::WriteBytes;

// Writes in binary so "\r\n" stays as given, and returns the full path. The ofstream temporary is
// closed at the end of its statement, so the bytes are on disk before the path is used.
class FilesTest : public tavrel::testing::ScratchFolderTest {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
};

TEST_F(FilesTest, ExistsAndSizeOf) {
  std::string file = Write("script.krv", "abc\r\n");
  std::string empty = Write("empty", "");
  EXPECT_TRUE(FileExists(file));
  // Five bytes: "abc" plus CR and LF, counted unchanged.
  EXPECT_EQ(FileSizeOf(file), 5);
  EXPECT_EQ(FileSizeOf(empty), 0);
  EXPECT_FALSE(FileExists(dir_.string()));
  // A folder gives -1, the same as a missing path, rather than any size of its own.
  EXPECT_EQ(FileSizeOf(dir_.string()), -1);
  EXPECT_FALSE(FileExists((dir_ / "missing").string()));
  EXPECT_EQ(FileSizeOf((dir_ / "missing").string()), -1);
  EXPECT_EQ(ReadRegularFile(file, 5), "abc\r\n");
  EXPECT_THROW(ReadRegularFile((dir_ / "missing").string(), 5), PlatformError);
}

// An error made from a catalogue row keeps the row and its words, so that it can be shown again in
// another language; its text stays the one it was made with.
TEST_F(FilesTest, ErrorsKeepTheirRowAndWords) {
  const std::string missing = (dir_ / "missing").string();
  const std::string detail = "open: ENOENT (No such file or directory)";
  try {
    ReadRegularFile(missing, 5);
    FAIL() << "read a missing file";
  } catch (const PlatformError& e) {
    // The row is FileOpen and the words are the path and the errno detail, in that order.
    EXPECT_EQ(e.Entry(), MessageId::FileOpen);
    EXPECT_EQ(e.Words(), (std::vector<std::string>{missing, detail}));
    EXPECT_EQ(e.what(), FormatText(MessageId::FileOpen, {missing, detail}));
    // Original gives exactly what() again, while English is assembled afresh from the same two
    // words.
    EXPECT_EQ(e.Text(Language::Original), e.what());
    EXPECT_EQ(e.Text(Language::English), "Cannot open the file [" + missing + "] (" + detail + ")");
  }
  // An error made from plain text has no row and no words, so English shows the text exactly as it
  // was given.
  const PlatformError outside("shm_open: EACCES (Permission denied)");
  EXPECT_EQ(outside.Entry(), std::nullopt);
  EXPECT_TRUE(outside.Words().empty());
  EXPECT_EQ(outside.Text(Language::English), outside.what());
}

// Opening a FIFO for reading waits for a writer, so the test would hang if either call opened it
// that way.
TEST_F(FilesTest, FifoIsMeasuredNotWaitedOn) {
  std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(FileExists(fifo));
  EXPECT_EQ(FileSizeOf(fifo), 0);
}

// A relative XDG_CONFIG_HOME is treated like an unset one, and both fall back to HOME/.config.
TEST_F(FilesTest, ExclusionListPathFollowsXdgConfigHome) {
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(ExclusionListPath(), "/cfg/tavrel/tavrel.tvx");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(ExclusionListPath(), "/home/someone/.config/tavrel/tavrel.tvx");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ExclusionListPath(), "/home/someone/.config/tavrel/tavrel.tvx");
}

// Both missing folders, "a" and "tavrel", are made along with the empty file.
TEST_F(FilesTest, MissingExclusionListIsCreatedEmptyWithItsFolders) {
  std::string path = (dir_ / "a" / "tavrel" / "tavrel.tvx").string();
  EXPECT_TRUE(LoadExclusionList(path).empty());
  ASSERT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(FilesTest, ExistingExclusionListIsReadAsLinesAndNotRewritten) {
  // Worked, 31 bytes: "Terminal \r\n" (11), "\n" (1), "Private\r" (8), "last" (4), NUL (1),
  // "hidden" (6). CRLF, LF and a lone CR each end a line, trailing blanks and empty lines are
  // kept, and the NUL ends the read.
  std::string path = Write("list.tvx", std::string("Terminal \r\n\nPrivate\rlast\0hidden", 31));
  auto before = fs::last_write_time(path);
  EXPECT_EQ(LoadExclusionList(path), (std::vector<std::string>{"Terminal ", "", "Private", "last"}));
  // An unchanged write time and size show that loading did not rewrite the file.
  EXPECT_EQ(fs::last_write_time(path), before);
  EXPECT_EQ(fs::file_size(path), 31u);
}

TEST_F(FilesTest, ExclusionListUnderAFileCannotBeCreated) {
  // A regular file stands where a folder must be made, so creation fails and the error text must
  // name the full path.
  std::string under_a_file = Write("plain", "x") + "/tavrel/tavrel.tvx";
  try {
    LoadExclusionList(under_a_file);
    FAIL() << "created under a file";
  } catch (const PlatformError& e) {
    EXPECT_NE(std::string(e.what()).find(under_a_file), std::string::npos) << e.what();
  }
}

class ExclusionListKindTest : public FilesTest, public ::testing::WithParamInterface<FileKindCase> {};

TEST_P(ExclusionListKindTest, OnlyARegularFileWithinTheLimitIsRead) {
  const FileKindCase& c = GetParam();
  // Keeps alive whatever a kind builds that must outlast the call, such as the LongCommandLine of
  // the growing case.
  std::unique_ptr<LongCommandLine> holder;
  const std::string path = c.make(dir_ / "tavrel.tvx", dir_, holder);
  try {
    const std::vector<std::string> lines = LoadExclusionList(path);
    EXPECT_STREQ(c.outcome, "read");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find_first_not_of('a'), std::string::npos);
  } catch (const PlatformError& e) {
    EXPECT_STRNE(c.outcome, "read") << e.what();
    EXPECT_EQ(e.what(), Refusal(path, c.outcome));
    ASSERT_TRUE(e.Entry().has_value());
    // The row shown again in the message language must reproduce the very text the error was
    // thrown with.
    EXPECT_EQ(e.Text(MessageLanguage()), e.what());
  }
}

// Adds three kinds to the shared ones: exactly kExclusionListLimit bytes is read, one byte more is
// refused, and a source of one and a half times the limit is refused too. "limit:1048576" must
// agree with the limit's value.
std::vector<FileKindCase> ExclusionListKinds() {
  using Holder = std::unique_ptr<LongCommandLine>;
  std::vector<FileKindCase> kinds = CommonKinds();
  kinds.push_back({"AtTheLimit",
                   [](const fs::path& p, const fs::path&, Holder&) { return WriteBytes(p, kExclusionListLimit); },
                   "read"});
  kinds.push_back({"PastTheLimit",
                   [](const fs::path& p, const fs::path&, Holder&) { return WriteBytes(p, kExclusionListLimit + 1); },
                   "limit:1048576"});
  kinds.push_back({"GrowsPastTheLimit",
                   [](const fs::path&, const fs::path&, Holder& holder) {
                     // Only the path is returned, so holder keeps the LongCommandLine alive until
                     // the case has finished.
                     holder = std::make_unique<LongCommandLine>(kExclusionListLimit + kExclusionListLimit / 2);
                     return holder->path();
                   },
                   "limit:1048576"});
  return kinds;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExclusionListKindTest, ::testing::ValuesIn(ExclusionListKinds()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace tavrel::platform
