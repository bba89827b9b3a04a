// Files on the real file system: existence, sizes, exact bytes, and the exclusion list beside the
// executable.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/errors.h"
#include "tests/platform/win32/win32_test_support.h"

namespace tavrel::platform {
namespace {

using testing::TempFolder;

// Tests the file helpers against a real temporary folder, using Write to put exact bytes in a
// named file and get its path back. Existence and size checks treat a directory like a missing
// file. ReadRegularFile must return bytes untranslated, stay within a byte limit, and refuse other
// inputs with a PlatformError that names the file. The exclusion list path comes from the
// executable's own path, and loading a missing list creates it empty.
std::string Write(const TempFolder& folder, const std::string& name, const std::string& bytes) {
  const auto path = folder.Path() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

TEST(Win32Files, ExistenceAndSizes) {
  TempFolder folder;
  const std::string file = Write(folder, "a.krv", std::string(70000, 'x'));
  const std::string empty = Write(folder, "empty.krv", "");
  std::filesystem::create_directory(folder.Path() / "folder");
  const std::string missing = (folder.Path() / "missing.krv").string();
  const std::string directory = (folder.Path() / "folder").string();

  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(FileExists(empty));
  EXPECT_FALSE(FileExists(missing));
  // A directory answers like a missing file: not a file, and its size is -1.
  EXPECT_FALSE(FileExists(directory));
  EXPECT_EQ(FileSizeOf(file), 70000);
  EXPECT_EQ(FileSizeOf(empty), 0);
  EXPECT_EQ(FileSizeOf(missing), -1);
  EXPECT_EQ(FileSizeOf(directory), -1);
}

TEST(Win32Files, ReadsBytesWithoutTranslation) {
  TempFolder folder;
  // The literal is split so that "e" is not read as part of the \x1a escape, and the explicit
  // length carries the string past the embedded NUL.
  const std::string bytes = std::string(
      "a\r\nb\rc\nd\x1a"
      "e\0f\x82\xa0",
      12);
  // CR LF, a lone CR, a lone LF, Ctrl-Z and NUL must all come back unchanged, which a text-mode
  // read would not guarantee.
  EXPECT_EQ(ReadRegularFile(Write(folder, "s.krv", bytes), 65535), bytes);
  try {
    ReadRegularFile((folder.Path() / "missing.krv").string(), 65535);
    FAIL() << "no error for a missing file";
  } catch (const PlatformError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.krv"), std::string::npos) << e.what();
    // The message names both the file and the call that failed.
    EXPECT_NE(std::string(e.what()).find("CreateFileA"), std::string::npos) << e.what();
  }
}

// What is read is bounded and must be a plain file: a device is refused without waiting on it.
TEST(Win32Files, ReadsOnlyPlainFilesUpToTheLimit) {
  TempFolder folder;
  const std::string at_limit = Write(folder, "at.krv", std::string(100, 'x'));
  const std::string past_limit = Write(folder, "past.krv", std::string(101, 'x'));
  // The limit is inclusive: 100 bytes against a limit of 100 are read, and 101 bytes are refused
  // below.
  EXPECT_EQ(ReadRegularFile(at_limit, 100).size(), 100u);
  const struct {
    std::string path;
    std::string expected_in_message;
  } refused[] = {{past_limit, "past.krv"}, {"NUL", "NUL"}};
  for (const auto& item : refused) {
    try {
      ReadRegularFile(item.path, 100);
      ADD_FAILURE() << "no error for " << item.path;
    } catch (const PlatformError& e) {
      EXPECT_NE(std::string(e.what()).find(item.expected_in_message), std::string::npos) << e.what();
    }
  }
}

TEST(Win32Files, ExclusionListIsTheExecutablePathWithTvx) {
  char module[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string expected = module;
  // "C:\t\x.exe" becomes "C:\t\x.tvx".
  expected.replace(expected.size() - 4, 4, ".tvx");  // the test program ends in ".exe"
  EXPECT_EQ(ExclusionListPath(), expected);
}

TEST(Win32Files, ExclusionListCreatedEmptyWhenMissingAndReadWhenThere) {
  TempFolder folder;
  const std::string path = (folder.Path() / "tavrel.tvx").string();
  EXPECT_TRUE(LoadExclusionList(path).empty());
  ASSERT_TRUE(FileExists(path));
  // A missing list gives no entries and leaves a created file of size 0.
  EXPECT_EQ(FileSizeOf(path), 0);

  const std::string lines = Write(folder, "lines.tvx", "Mail\r\n\r\nSecret \nLast");
  // Lines split at CR LF or a bare LF, keeping empty lines and trailing blanks.
  EXPECT_EQ(LoadExclusionList(lines), (std::vector<std::string>{"Mail", "", "Secret ", "Last"}));
  EXPECT_EQ(ReadRegularFile(lines, kExclusionListLimit), "Mail\r\n\r\nSecret \nLast");  // never rewritten
}

TEST(Win32Files, ExclusionListThatCannotBeMadeNamesTheFile) {
  TempFolder folder;
  // A folder where the file should be: neither readable as a list nor creatable.
  std::filesystem::create_directory(folder.Path() / "tavrel.tvx");
  // A folder that does not exist: the file cannot be created in it.
  for (const auto& path : {folder.Path() / "tavrel.tvx", folder.Path() / "gone" / "tavrel.tvx"}) {
    try {
      LoadExclusionList(path.string());
      FAIL() << "no error for " << path;
    } catch (const PlatformError& e) {
      // The error names the full path that could not be made.
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tavrel::platform
