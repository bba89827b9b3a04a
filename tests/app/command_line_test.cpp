/*
 * Checks which arguments ReadCommandLine takes as the refresh interval and which as the script
 * file, and the repeat count it derives from the interval, against a fake file probe that knows a
 * fixed set of names and sizes.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/case_names.h"

namespace tavrel {
namespace {

// Files by name with their FileSizeOf answer; "folder" is a directory and so no file.
class FakeFiles : public FileProbe {
 public:
  bool FileExists(const std::string& path) override { return sizes_.count(path) != 0; }
  // An unknown name, folder included, answers -1 here and false in FileExists.
  std::int64_t FileSizeOf(const std::string& path) override {
    auto it = sizes_.find(path);
    return it == sizes_.end() ? -1 : it->second;
  }

 private:
  // Sizes sit on both sides of 65536 bytes; locked.krv answers -2, a negative size other than the
  // -1 of an unknown name.
  std::map<std::string, std::int64_t> sizes_{
      {"small.krv", 120}, {"under.krv", 65535}, {"exact.krv", 65536}, {"big.krv", 70000}, {"locked.krv", -2}};
};

struct Case {
  std::vector<std::string> args;
  bool script_mode;
  std::string script_file;
  std::int32_t interval;
  std::int32_t repeat_count;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << "args:";
  for (const std::string& a : c.args) *os << " \"" << a << "\"";
}

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, ReadsIntervalAndScriptFile) {
  const Case& c = GetParam();
  FakeFiles files;
  CommandLine line = ReadCommandLine(c.args, files);
  EXPECT_EQ(line.ScriptMode, c.script_mode);
  EXPECT_EQ(line.ScriptFileName, c.script_file);
  EXPECT_EQ(line.Interval, c.interval);
  EXPECT_EQ(line.RepeatCount, c.repeat_count);
}

// The repeat count is 1000 divided by the interval, at least 1, and 1000 for interval 0: 300 gives
// 3, 40 gives 25. An interval above 1000, -5, a trailing blank or text that is no number falls
// back to 100 and 10; hex prefixes $, x and 0x are read. The last argument alone decides the
// interval, so 500 followed by a file name gives 100. exact.krv at 65536 bytes is named but leaves
// script mode off, while under.krv at 65535 turns it on.
INSTANTIATE_TEST_SUITE_P(
    Rules, CommandLineTest,
    ::testing::Values(
        // intervals
        Case{{}, false, "", 100, 10}, Case{{"500"}, false, "", 500, 2}, Case{{"1000"}, false, "", 1000, 1},
        Case{{"1001"}, false, "", 100, 10}, Case{{"-5"}, false, "", 100, 10}, Case{{"abc"}, false, "", 100, 10},
        Case{{""}, false, "", 100, 10}, Case{{"0"}, false, "", 0, 1000}, Case{{"300"}, false, "", 300, 3},
        Case{{"700"}, false, "", 700, 1}, Case{{"  250"}, false, "", 250, 4}, Case{{"250 "}, false, "", 100, 10},
        Case{{"+40"}, false, "", 40, 25}, Case{{"-0"}, false, "", 0, 1000}, Case{{"$1F4"}, false, "", 500, 2},
        Case{{"x1f4"}, false, "", 500, 2}, Case{{"0x3E8"}, false, "", 1000, 1}, Case{{"0X32"}, false, "", 50, 20},
        Case{{"$"}, false, "", 100, 10}, Case{{"0x"}, false, "", 100, 10}, Case{{"12abc"}, false, "", 100, 10},
        Case{{"2147483648"}, false, "", 100, 10}, Case{{"4294967796"}, false, "", 100, 10},
        Case{{"$1000001F4"}, false, "", 100, 10}, Case{{"-$FFFFFE0C"}, false, "", 500, 2},
        Case{{"500", "abc"}, false, "", 100, 10}, Case{{"abc", "500"}, false, "", 500, 2},
        // script files
        Case{{"small.krv", "500"}, true, "small.krv", 500, 2}, Case{{"500", "small.krv"}, true, "small.krv", 100, 10},
        Case{{"under.krv"}, true, "under.krv", 100, 10}, Case{{"exact.krv"}, false, "exact.krv", 100, 10},
        Case{{"small.krv", "big.krv"}, true, "big.krv", 100, 10},
        Case{{"big.krv", "small.krv"}, true, "small.krv", 100, 10}, Case{{"locked.krv"}, true, "locked.krv", 100, 10},
        Case{{"folder"}, false, "", 100, 10}, Case{{"missing.krv", "200"}, false, "", 200, 5}),
    tavrel::test_names::ByRowAnd<&Case::args>());

}  // namespace
}  // namespace tavrel
