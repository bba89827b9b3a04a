/*
 * Tests TKRVParser, the tokenizer, with a token-by-token table of kinds and texts. Further tests
 * cover an embedded NUL, token positions, the end of input and Accept.
 */
#include "script/krv_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/case_names.h"

namespace korvo {
namespace {

// "kind:text" for every token up to and including EOF.
std::vector<std::string> Scan(std::string_view text) {
  // The loop records the current token before advancing and stops only after recording the EOF
  // token, so even an empty text yields one row.
  TKRVParser p(text);
  std::vector<std::string> out;
  for (;;) {
    out.push_back(std::to_string(p.Kind()) + ":" + p.TokenText());
    if (p.Kind() == tkEOF) return out;
    p.Next();
  }
}

struct Case {
  std::string text;
  std::vector<std::string> tokens;
};

class TokenizerTable : public testing::TestWithParam<Case> {};

// The rows show that "=<" is no operator but two symbols, and an unclosed string runs to the end
// of the text. "1." before a non-digit is an integer then a symbol, while "1.e5" is real. "{" and
// "(*" start no comment, and each non-ASCII byte outside a string is its own symbol.
TEST_P(TokenizerTable, ScansExpectedTokens) { EXPECT_EQ(Scan(GetParam().text), GetParam().tokens); }

// Kinds: 0 EOF, 1 symbol, 2 string, 3 integer, 4 real, 7 comment, 8 ident, 100 operator.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizerTable,
    testing::Values(
        Case{"", {"0:"}}, Case{" \t\r\n", {"0:"}}, Case{"x:=1", {"8:x", "100::=", "3:1", "0:"}},
        Case{"a<>b<=c>=d", {"8:a", "100:<>", "8:b", "100:<=", "8:c", "100:>=", "8:d", "0:"}},
        Case{"a=<b", {"8:a", "1:=", "1:<", "8:b", "0:"}}, Case{"'It''s'", {"2:'It''s'", "0:"}},
        Case{"'abc", {"2:'abc", "0:"}}, Case{"'a\r\nb' x", {"2:'a\r\nb'", "8:x", "0:"}},
        Case{"#13#10", {"2:#13", "2:#10", "0:"}}, Case{"#$0D", {"2:#$0D", "0:"}}, Case{"# 1", {"2:#", "3:1", "0:"}},
        Case{"$FF", {"3:$FF", "0:"}}, Case{"$", {"3:$", "0:"}}, Case{"$G", {"3:$", "8:G", "0:"}},
        Case{"3.14 1.5e-3 2E10 1.e5 7e 12e+", {"4:3.14", "4:1.5e-3", "4:2E10", "4:1.e5", "4:7e", "4:12e+", "0:"}},
        Case{"10", {"3:10", "0:"}}, Case{"1..5", {"3:1", "100:..", "3:5", "0:"}},
        Case{"1. x", {"3:1", "1:.", "8:x", "0:"}}, Case{".5", {"1:.", "3:5", "0:"}},
        Case{"_a1 1a", {"8:_a1", "3:1", "8:a", "0:"}}, Case{"// note\r\nx", {"7:// note", "8:x", "0:"}},
        Case{"/", {"1:/", "0:"}}, Case{"{ (* *) }", {"1:{", "1:(", "1:*", "1:*", "1:)", "1:}", "0:"}},
        Case{"\xE3\x81\x82", {"1:\xE3", "1:\x81", "1:\x82", "0:"}}, Case{"'\xE3\x81\x82'", {"2:'\xE3\x81\x82'", "0:"}},
        Case{"ab\xE3x", {"8:ab", "1:\xE3", "8:x", "0:"}}),
    tavrel::test_names::ByRowAnd<&Case::text>());

TEST(Tokenizer, EmbeddedNulEndsTheText) {
  const std::string text("a\0b", 3);
  // Scanning stops at the NUL, yet Text keeps all three bytes.
  EXPECT_EQ(Scan(text), (std::vector<std::string>{"8:a", "0:"}));
  TKRVParser p(text);
  EXPECT_EQ(p.Text().size(), 3u);
}

TEST(Tokenizer, TokenPosCountsSkippedBlanksAndStaysAtEof) {
  TKRVParser p("   ");
  EXPECT_EQ(p.Kind(), tkEOF);
  EXPECT_EQ(p.TokenPos(), 3);
  TKRVParser q("ab  cd");
  q.Next();
  // TokenPos is the offset after any skipped blanks: "cd" starts at 4 in "ab  cd", and a
  // blank-only text puts EOF at its length.
  EXPECT_EQ(q.TokenPos(), 4);
  q.Next();
  q.Next();
  EXPECT_EQ(q.Kind(), tkEOF);
  EXPECT_EQ(q.TokenText(), "");
}

TEST(Tokenizer, AcceptComparesWholeTokensIgnoringCase) {
  TKRVParser p("BEGINS BEGIN x");
  // Accept needs a whole-token, case-blind match and moves on only when it succeeds, so the failed
  // try leaves "BEGINS" current.
  EXPECT_FALSE(p.Accept("begin"));
  EXPECT_EQ(p.TokenText(), "BEGINS");
  p.Next();
  EXPECT_TRUE(p.Accept("begin"));
  EXPECT_EQ(p.TokenText(), "x");
  EXPECT_EQ(p.TokenTextUpper(), "X");
}

}  // namespace
}  // namespace korvo
