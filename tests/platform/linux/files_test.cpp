#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/errors.h"

namespace tavrel::platform {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tavrel-files-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

TEST_F(FilesTest, ExistsAndSizeOf) {
  std::string file = Write("script.krv", "abc\r\n");
  std::string empty = Write("empty", "");
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(FileSizeOf(file), 5);
  EXPECT_EQ(FileSizeOf(empty), 0);
  EXPECT_FALSE(FileExists(dir_.string()));
  EXPECT_EQ(FileSizeOf(dir_.string()), -1);
  EXPECT_FALSE(FileExists((dir_ / "missing").string()));
  EXPECT_EQ(FileSizeOf((dir_ / "missing").string()), -1);
  EXPECT_EQ(ReadFileBytes(file), "abc\r\n");
  EXPECT_THROW(ReadFileBytes((dir_ / "missing").string()), PlatformError);
}

TEST_F(FilesTest, FifoIsMeasuredNotWaitedOn) {
  std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(FileExists(fifo));
  EXPECT_EQ(FileSizeOf(fifo), 0);
}

TEST_F(FilesTest, ExclusionListPathFollowsXdgConfigHome) {
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(ExclusionListPath(), "/cfg/tavrel/tavrel.tvx");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(ExclusionListPath(), "/home/someone/.config/tavrel/tavrel.tvx");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ExclusionListPath(), "/home/someone/.config/tavrel/tavrel.tvx");
}

TEST_F(FilesTest, MissingExclusionListIsCreatedEmptyWithItsFolders) {
  std::string path = (dir_ / "a" / "tavrel" / "tavrel.tvx").string();
  EXPECT_TRUE(LoadExclusionList(path).empty());
  ASSERT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(FilesTest, ExistingExclusionListIsReadAsLinesAndNotRewritten) {
  std::string path = Write("list.tvx", std::string("Terminal \r\n\nPrivate\rlast\0hidden", 31));
  auto before = fs::last_write_time(path);
  EXPECT_EQ(LoadExclusionList(path), (std::vector<std::string>{"Terminal ", "", "Private", "last"}));
  EXPECT_EQ(fs::last_write_time(path), before);
  EXPECT_EQ(fs::file_size(path), 31u);
}

TEST_F(FilesTest, UnusableExclusionListNamesTheFile) {
  std::string folder_in_the_way = (dir_ / "tavrel.tvx").string();
  fs::create_directory(folder_in_the_way);
  try {
    LoadExclusionList(folder_in_the_way);
    FAIL() << "a folder is no exclusion list";
  } catch (const PlatformError& e) {
    EXPECT_NE(std::string(e.what()).find(folder_in_the_way), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("EISDIR"), std::string::npos) << e.what();
  }
  std::string under_a_file = Write("plain", "x") + "/tavrel/tavrel.tvx";
  EXPECT_THROW(LoadExclusionList(under_a_file), PlatformError);
}

}  // namespace
}  // namespace tavrel::platform
