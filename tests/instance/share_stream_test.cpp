/*
 * Checks how a two-byte shared stream clamps reads, writes and seeks to its block. Each
 * parameterised case fills the block with {0xA1, 0xB2}, seeks to a start position, runs one
 * operation, then checks the returned value, the position, the read buffer and the block's bytes
 * read back from offset zero. A separate test covers a seek before the start followed by a read.
 */
#include "instance/share_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace tavrel {
namespace {

namespace fs = std::filesystem;

// A private runtime directory, so that every test gets its own blocks.
class RuntimeDir {
 public:
  RuntimeDir() {
    std::string pattern = (fs::temp_directory_path() / "tavrel-run-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the pattern in place, so the pattern needs a writable buffer.
    dir_ = ::mkdtemp(pattern.data());
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  // Removes every block made under the directory, so no test sees another's leftovers.
  ~RuntimeDir() { fs::remove_all(dir_); }

 private:
  fs::path dir_;
};

enum class Op { Read, Write, Seek };

struct Case {
  const char* name;
  std::int32_t start;  // position set with Seek(start, 0) before the operation
  Op op;
  std::int32_t arg;  // Count for Read and Write, Offset for Seek
  // Only used by Seek: the cases use 0 for the beginning, 1 for the current position, 2 for the
  // end, and 7 for an unknown origin.
  std::uint16_t origin;
  // For Seek this is the new position; for Read and Write it is the byte count moved.
  std::int32_t result;
  std::int32_t position;
  std::array<std::uint8_t, 2> block;  // contents afterwards; the block starts as {0xA1, 0xB2}
  std::array<std::uint8_t, 5> read;   // the read buffer afterwards; it starts as five 0xEE
};

// Makes gtest print a case by its name rather than by its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ShareStreamTest : public ::testing::TestWithParam<Case> {};

TEST_P(ShareStreamTest, TransfersOnlyInsideTheBlock) {
  const Case& c = GetParam();
  // Constructed before the stream, so the variable is already set when the block opens, and
  // destroyed after it.
  RuntimeDir runtime;
  TShareStream stream("stream test", 2);
  const std::uint8_t initial[2] = {0xA1, 0xB2};
  ASSERT_EQ(stream.Write(initial, 2), 2);
  // The start may lie outside the block, as in -1 or 7.
  stream.Seek(c.start, 0);

  std::array<std::uint8_t, 5> buffer;
  buffer.fill(0xEE);
  const std::uint8_t source[5] = {1, 2, 3, 4, 5};
  std::int32_t result = 0;
  switch (c.op) {
    case Op::Read:
      result = stream.Read(buffer.data(), c.arg);
      break;
    case Op::Write:
      result = stream.Write(source, c.arg);
      break;
    case Op::Seek:
      result = stream.Seek(c.arg, c.origin);
      break;
  }
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(stream.Position(), c.position);
  EXPECT_EQ(buffer, c.read);

  std::array<std::uint8_t, 2> block{};
  // Reading back from offset zero checks the block no matter where the case left the position.
  stream.Seek(0, 0);
  ASSERT_EQ(stream.Read(block.data(), 2), 2);
  EXPECT_EQ(block, c.block);
}

constexpr std::array<std::uint8_t, 5> kUntouched{0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
constexpr std::array<std::uint8_t, 2> kInitial{0xA1, 0xB2};

INSTANTIATE_TEST_SUITE_P(
    Bounds, ShareStreamTest,
    ::testing::Values(
        Case{"ReadFiveAtZeroCopiesTwo", 0, Op::Read, 5, 0, 2, 2, kInitial, {0xA1, 0xB2, 0xEE, 0xEE, 0xEE}},
        Case{"ReadOneAtOne", 1, Op::Read, 1, 0, 1, 2, kInitial, {0xB2, 0xEE, 0xEE, 0xEE, 0xEE}},
        Case{"WriteThreeAtOneCopiesOne", 1, Op::Write, 3, 0, 1, 2, {0xA1, 1}, kUntouched},
        Case{"ReadAtEnd", 2, Op::Read, 1, 0, 0, 2, kInitial, kUntouched},
        Case{"WriteAtEndKeepsPosition", 2, Op::Write, 1, 0, 0, 2, kInitial, kUntouched},
        Case{"ReadBeyondEnd", 7, Op::Read, 1, 0, 0, 7, kInitial, kUntouched},
        Case{"ReadBeforeStart", -1, Op::Read, 1, 0, 0, -1, kInitial, kUntouched},
        Case{"WriteBeforeStart", -1, Op::Write, 2, 0, 0, -1, kInitial, kUntouched},
        Case{"ReadZero", 0, Op::Read, 0, 0, 0, 0, kInitial, kUntouched},
        Case{"WriteZero", 1, Op::Write, 0, 0, 0, 1, kInitial, kUntouched},
        Case{"ReadNegativeCount", 0, Op::Read, -1, 0, 0, 0, kInitial, kUntouched},
        Case{"WriteNegativeCount", 0, Op::Write, -4, 0, 0, 0, kInitial, kUntouched},
        Case{"SeekFromBeginningBelowZero", 0, Op::Seek, -1, 0, -1, -1, kInitial, kUntouched},
        Case{"SeekFromEnd", 0, Op::Seek, 0, 2, 2, 2, kInitial, kUntouched},
        Case{"SeekFromEndBackwards", 0, Op::Seek, -3, 2, -1, -1, kInitial, kUntouched},
        Case{"SeekFromCurrent", 1, Op::Seek, 1, 1, 2, 2, kInitial, kUntouched},
        Case{"SeekUnknownOriginChangesNothing", 1, Op::Seek, 5, 7, 1, 1, kInitial, kUntouched},
        Case{"SeekFromCurrentWraps", 1, Op::Seek, INT_MAX, 1, INT_MIN, INT_MIN, kInitial, kUntouched}),
    [](const ::testing::TestParamInfo<Case>& param_info) { return std::string(param_info.param.name); });

TEST(ShareStream, SeekBeforeStartThenReadTransfersNothing) {
  RuntimeDir runtime;
  TShareStream stream("stream test", 2);
  std::uint8_t byte = 0x55;
  EXPECT_EQ(stream.Seek(-1, 0), -1);
  EXPECT_EQ(stream.Read(&byte, 1), 0);
  EXPECT_EQ(byte, 0x55);
  // A failed read at a negative position leaves the block's size at two.
  EXPECT_EQ(stream.Size(), 2);
}

}  // namespace
}  // namespace tavrel
