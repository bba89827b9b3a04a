/*
 * Checks that a new TLiStr joins to "", that items set out of order still join as prefix, inserted
 * text, then suffix, and that Clear empties indices 0 to 2.
 */
#include "caption/title_segments.h"

#include <gtest/gtest.h>

namespace tavrel::caption {
namespace {

TEST(TLiStrTest, JoinsPrefixTextSuffixInOrderAndClears) {
  TLiStr segments;
  EXPECT_EQ(segments.Join(), "");
  segments.SetItem(TLiStr::kSuffix, " [2]");
  segments.SetItem(TLiStr::kPrefix, "Editor");
  segments.SetItem(TLiStr::kInserted, "  - AC 87%");
  EXPECT_EQ(segments.Join(), "Editor  - AC 87% [2]");
  EXPECT_EQ(segments.GetItem(TLiStr::kInserted), "  - AC 87%");
  segments.Clear();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(segments.GetItem(i), "") << i;
}

}  // namespace
}  // namespace tavrel::caption
