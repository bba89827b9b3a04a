#include "platform/linux/x11_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrel::platform::x11 {
namespace {

TEST(X11TextTest, Latin1BecomesUtf8) {
  EXPECT_EQ(Latin1ToUtf8("Caf\xE9 \xA0\xFF!"), "Caf\u00E9 \u00A0\u00FF!");
  EXPECT_EQ(Latin1ToUtf8(""), "");
}

struct CompoundCase {
  const char* name;
  std::string compound;
  std::string utf8;
};

class CompoundTextTest : public ::testing::TestWithParam<CompoundCase> {};

TEST_P(CompoundTextTest, Decodes) { EXPECT_EQ(CompoundTextToUtf8(GetParam().compound), GetParam().utf8); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CompoundTextTest,
    ::testing::Values(CompoundCase{"PlainAsciiAndLatin1", "Caf\xE9\tx", "Caf\u00E9\tx"},
                      CompoundCase{"Utf8Segment", "a \x1B%G\xE3\x82\xA8\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xBF\x1B%@ b",
                                   "a \u30A8\u30C7\u30A3\u30BF b"},
                      // "エディタ" in JIS X 0208, right half (EUC form) and left half (JIS form).
                      CompoundCase{"JisX0208InTheRightHalf", "\x1B$)B\xA5\xA8\xA5\xC7\xA5\xA3\xA5\xBF x",
                                   "\u30A8\u30C7\u30A3\u30BF x"},
                      CompoundCase{"JisX0208InTheLeftHalfThenAsciiAgain", "\x1B$(B%(%G\x1B(B ok", "\u30A8\u30C7 ok"},
                      CompoundCase{"BackToLatin1", "\x1B$)B\xA5\xA8\x1B-A\xE9", "\u30A8\u00E9"},
                      CompoundCase{"UnknownSetBecomesQuestionMarks", "\x1B-B\xA1\xA2 x", "?? x"},
                      CompoundCase{"DirectionMarkersDropped",
                                   "\x9B"
                                   "1]abc\x9B]",
                                   "abc"},
                      CompoundCase{"TruncatedEscape", "abc\x1B$", "abc"},
                      CompoundCase{"TruncatedDoubleByte", "\x1B$)B\xA5", "?"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace tavrel::platform::x11
