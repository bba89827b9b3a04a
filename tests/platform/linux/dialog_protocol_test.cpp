// The texts of a dialog on their way to tavrel-dialog: NUL ends a text, the limit cuts with a mark,
// and the decoder keeps its bound whatever arrives and however it is split.
#include "platform/linux/dialog_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel::platform {
namespace {

// The mark appended to a text cut at kMaxDialogTextBytes, held as a string so the expected rows
// can be built by concatenation.
const std::string kMark(kDialogTextCutMark);

// A byte stream, the number of texts the decoder is told to expect, and the texts Finish must
// return.
struct DecodeCase {
  const char* name;
  std::string stream;
  std::size_t count;
  std::vector<std::string> expected;
};

// Lets gtest print a row by its name instead of dumping its stream, which may be megabytes long.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DialogTextDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DialogTextDecoderTest, DecodesWholeAndInPieces) {
  const DecodeCase& c = GetParam();
  // Each stream is fed whole (size + 1 exceeds it), then byte by byte, then in pieces of 4093
  // bytes. A NUL or the limit can thus fall on a piece boundary, and the result must still be the
  // same.
  for (const std::size_t piece : {c.stream.size() + 1, std::size_t{1}, std::size_t{4093}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    DialogTextDecoder decoder(c.count);
    // substr clips the last piece to what remains.
    for (std::size_t at = 0; at < c.stream.size(); at += piece)
      decoder.Feed(std::string_view(c.stream).substr(at, piece));
    const std::vector<std::string> texts = decoder.Finish();
    ASSERT_EQ(texts.size(), c.expected.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Sizes are compared apart from contents, so a mismatch is reported by length without
      // printing a megabyte-long text.
      EXPECT_EQ(texts[i].size(), c.expected[i].size()) << i;
      EXPECT_TRUE(texts[i] == c.expected[i]) << i;
    }
  }
}

// One text exactly at the limit, all 'a'.
const std::string kFull(kMaxDialogTextBytes, 'a');

// Worked, for PastTheLimitIsCutAndMarked: the second text keeps kMaxDialogTextBytes bytes plus the
// mark, "bcd" is dropped up to its NUL, and "x" becomes the third text. Texts missing at the end
// come back empty, and texts beyond the count are dropped.
INSTANTIATE_TEST_SUITE_P(
    Streams, DialogTextDecoderTest,
    ::testing::Values(DecodeCase{"TitleAndText", std::string("Title\0Text\0", 11), 2, {"Title", "Text"}},
                      DecodeCase{"LastNulMissing", std::string("Title\0Text", 10), 2, {"Title", "Text"}},
                      DecodeCase{"NothingAtAll", "", 3, {"", "", ""}},
                      DecodeCase{"EmptyTexts", std::string("\0\0\0", 3), 3, {"", "", ""}},
                      DecodeCase{"ExtraTextsAreDropped", std::string("a\0b\0c\0d", 7), 2, {"a", "b"}},
                      DecodeCase{"AtTheLimit", "t" + std::string(1, '\0') + kFull, 2, {"t", kFull}},
                      DecodeCase{"PastTheLimitIsCutAndMarked",
                                 "t" + std::string(1, '\0') + kFull + "bcd" + std::string(1, '\0') + "x",
                                 3,
                                 {"t", kFull + kMark, "x"}},
                      DecodeCase{"FarPastTheLimitWithoutNul", kFull + kFull + kFull, 2, {kFull + kMark, ""}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(DialogTextTest, NulEndsTheTextOnBothSides) {
  // DialogText keeps only what comes before the first NUL.
  EXPECT_EQ(DialogText(std::string("shown\0hidden", 12)), "shown");
  // A NUL inside a text cannot shift the texts that follow it.
  DialogTextDecoder decoder(2);
  // The NUL inside the first text ends it on encoding, so "Body" still decodes as the second text.
  decoder.Feed(EncodeDialogTexts({std::string("Title\0more", 10), "Body"}));
  EXPECT_EQ(decoder.Finish(), (std::vector<std::string>{"Title", "Body"}));
}

TEST(DialogTextTest, EncodingCutsAtTheLimitWithTheMark) {
  const std::string encoded = EncodeDialogTexts({kFull + "tail", "x"});
  // Worked: the first text becomes kMaxDialogTextBytes bytes, plus the mark, plus 1 for its NUL.
  // "x" then adds its 1 byte and its NUL, hence + 1 + 2.
  EXPECT_EQ(encoded.size(), kMaxDialogTextBytes + kMark.size() + 1 + 2);
  DialogTextDecoder decoder(2);
  decoder.Feed(encoded);
  const std::vector<std::string> texts = decoder.Finish();
  EXPECT_TRUE(texts[0] == kFull + kMark);
  EXPECT_EQ(texts[1], "x");
}

}  // namespace
}  // namespace tavrel::platform
