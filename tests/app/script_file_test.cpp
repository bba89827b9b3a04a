// A script named on the command line: the command line decides on script mode from the name, and the
// load reads only a regular file smaller than 65536 bytes, counted on what it reads.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/script_host.h"
#include "messages/messages.h"
#include "platform/errors.h"
#include "tests/support/file_kinds.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using messages::FormatText;
using messages::MessageId;
using platform::PlatformError;
using testing::CommonKinds;
using testing::FileKindCase;
using testing::LongCommandLine;
using testing::Refusal;
using testing::ScratchFolderTest;
using testing::WriteBytes;

class ScriptArgumentKindTest : public ScratchFolderTest, public ::testing::WithParamInterface<FileKindCase> {};

TEST_P(ScriptArgumentKindTest, LoadsOnlyWhatTheRulesAccept) {
  const FileKindCase& c = GetParam();
  std::unique_ptr<LongCommandLine> holder;
  const std::string path = c.make(dir_ / "caption.krv", dir_, holder);
  const CommandLine line = ReadCommandLine({path, "500"});
  if (std::string(c.outcome) == "default") {
    EXPECT_FALSE(line.ScriptMode);
  } else {
    EXPECT_TRUE(line.ScriptMode);
    EXPECT_EQ(line.ScriptFileName, path);
  }
  EXPECT_EQ(line.Interval, 500);
  try {
    const std::vector<std::string> source = LoadScriptSource(path);
    EXPECT_STREQ(c.outcome, "read");
    ASSERT_EQ(source.size(), 1u);
  } catch (const PlatformError& e) {
    EXPECT_STRNE(c.outcome, "read") << e.what();
    // A file the command line turns down is refused by the load as well.
    EXPECT_EQ(e.what(), Refusal(path, std::string(c.outcome) == "default" ? c.load_refusal : c.outcome));
  }
}

std::vector<FileKindCase> ScriptArgumentKinds() {
  using Holder = std::unique_ptr<LongCommandLine>;
  std::vector<FileKindCase> kinds;
  for (FileKindCase c : CommonKinds()) {
    // A folder is no file to the command line.
    if (std::string(c.name) == "Folder") {
      c.outcome = "default";
      c.load_refusal = "folder";
    }
    kinds.push_back(c);
  }
  kinds.push_back(
      {"JustBelowTheLimit", [](const fs::path& p, const fs::path&, Holder&) { return WriteBytes(p, 65535); }, "read"});
  kinds.push_back({"AtTheLimit", [](const fs::path& p, const fs::path&, Holder&) { return WriteBytes(p, 65536); },
                   "default", "limit:65535"});
  kinds.push_back({"GrowsAfterTheSizeCheck",
                   [](const fs::path&, const fs::path&, Holder& holder) {
                     holder = std::make_unique<LongCommandLine>(70000);
                     return holder->path();
                   },
                   "limit:65535"});
  return kinds;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScriptArgumentKindTest, ::testing::ValuesIn(ScriptArgumentKinds()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// The same file, grown between the command line's size check and the load.
TEST_F(ScratchFolderTest, ScriptThatGrowsBeforeItIsLoadedIsRefused) {
  const std::string path = WriteBytes(dir_ / "caption.krv", 100);
  const CommandLine line = ReadCommandLine({path});
  ASSERT_TRUE(line.ScriptMode);
  std::ofstream(path, std::ios::binary | std::ios::app) << std::string(70000, 'b');
  try {
    LoadScriptSource(path);
    FAIL() << "a script of 70100 bytes was loaded";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.what(), FormatText(MessageId::FileTooLarge, {path, "65535"}));
  }
}

}  // namespace
}  // namespace tavrel
