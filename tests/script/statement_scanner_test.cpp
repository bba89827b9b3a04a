#include "script/statement_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/case_names.h"

namespace korvo {
namespace {

struct SplitCase {
  std::string text;
  std::vector<std::string> statements;
};

class SplitTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, CutsAtSemicolonsOutsideNesting) {
  std::vector<std::string> statements;
  for (const TText& t : SplitStatements(GetParam().text)) statements.push_back(t.Str());
  EXPECT_EQ(statements, GetParam().statements);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTable,
    testing::Values(SplitCase{"a := 1 ; ; b := 2", {"a := 1 ", "b := 2"}},
                    SplitCase{"begin a := 1 ; b := 2 end ; c := 3", {"begin a := 1 ; b := 2 end ", "c := 3"}},
                    SplitCase{"s := 'END;' ; t := 1", {"s := 'END;' ", "t := 1"}},
                    SplitCase{"REPEAT a := a + 1 UNTIL a > 3 ; b := 0", {"REPEAT a := a + 1 UNTIL a > 3 ", "b := 0"}},
                    SplitCase{"CASE x OF 1 : a := 1 ; 2 : a := 2 ; END ; b := 0",
                              {"CASE x OF 1 : a := 1 ; 2 : a := 2 ; END ", "b := 0"}},
                    // A surplus END drives the depth below zero: nothing splits after it.
                    SplitCase{"a := 1 ; END ; b := 2 ; c := 3", {"a := 1 ", "END ; b := 2 ; c := 3"}},
                    SplitCase{"BEGIN a := 1 ; b := 2", {"BEGIN a := 1 ; b := 2"}},
                    SplitCase{"BEGINNER := 1 ; x := 'BEGIN'", {"BEGINNER := 1 ", "x := 'BEGIN'"}}, SplitCase{"", {}},
                    SplitCase{" ; ;;", {}},
                    // A produced text is a piece of the scanned one, line breaks and blanks as written.
                    SplitCase{"a:=1\r\nb  :=  2;", {"a:=1\r\nb  :=  2"}},
                    // An open literal runs to the end of the text, its blanks included, and gets none added.
                    SplitCase{"s := 'ab ; c", {"s := 'ab ; c"}}, SplitCase{"s := 'ab ", {"s := 'ab "}}),
    tavrel::test_names::ByRowAnd<&SplitCase::text>());

// Reads with Read from a parser over text; returns the produced text and the token left current.
template <class Read>
std::pair<std::string, std::string> Scan(const std::string& text, Read read) {
  TKRVParser p(text);
  std::string produced = read(p).Str();
  return {produced, p.TokenText()};
}

struct ReadCase {
  std::string text;
  std::string produced;
  std::string current;
};

class ReadUntilThenTable : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadUntilThenTable, StopsOnTerminatorWithoutConsumingIt) {
  const auto [produced, current] = Scan(GetParam().text, [](TKRVParser& p) { return ReadUntilText(p, {"THEN", ";"}); });
  EXPECT_EQ(produced, GetParam().produced);
  EXPECT_EQ(current, GetParam().current);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadUntilThenTable,
                         testing::Values(ReadCase{"x > 0 THEN y := 1", "x > 0 ", "THEN"},
                                         ReadCase{"x > 0 then y", "x > 0 ", "then"}, ReadCase{"x > 0", "x > 0", ""},
                                         // The first token is always taken.
                                         ReadCase{"THEN x", "THEN x", ""}, ReadCase{"; x ; y", "; x ", ";"},
                                         // Parentheses and nesting are not looked at.
                                         ReadCase{"( a ; b ) THEN", "( a ", ";"},
                                         ReadCase{"'THEN' THENCE THEN", "'THEN' THENCE ", "THEN"},
                                         ReadCase{"", "", ""}),
                         tavrel::test_names::ByRowAnd<&ReadCase::text>());

struct BranchCase {
  std::string text;
  bool repeat_body;
  std::string produced;
  std::string current;
};

class ReadBranchTable : public testing::TestWithParam<BranchCase> {};

TEST_P(ReadBranchTable, ReadsOneBranch) {
  const auto& c = GetParam();
  const auto [produced, current] = Scan(c.text, [&](TKRVParser& p) { return ReadBranchText(p, c.repeat_body); });
  EXPECT_EQ(produced, c.produced);
  EXPECT_EQ(current, c.current);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBranchTable,
    testing::Values(
        BranchCase{"BEGIN END", false, "", "END"},
        BranchCase{"begin a := 1 ; b := 2 end ; c", false, "a := 1 ; b := 2 ", "end"},
        BranchCase{"BEGIN a ; BEGIN b END ; REPEAT c UNTIL d END x", false, "a ; BEGIN b END ; REPEAT c UNTIL d ",
                   "END"},
        // Either closing word ends an empty block, whatever opened it.
        BranchCase{"BEGIN UNTIL x", false, "", "UNTIL"}, BranchCase{"BEGIN a := 1", false, "a := 1", ""},
        BranchCase{"ELSE a := 0 ; b := 1 ; END", false, "a := 0 ; b := 1 ; ", "END"},
        BranchCase{"a := 1 ELSE b := 2", false, "a := 1 ", "ELSE"},
        BranchCase{"a := 1 ; b := 2", false, "a := 1 ", ";"},
        // Once an IF is taken every ELSE belongs to it.
        BranchCase{"IF b THEN x ELSE y ELSE z", false, "IF b THEN x ELSE y ELSE z", ""},
        BranchCase{"IF b THEN x ELSE y ; z", false, "IF b THEN x ELSE y ", ";"},
        // An END at depth 0 does not end a simple branch.
        BranchCase{"x := 2 END", false, "x := 2 END", ""}, BranchCase{"x := 2 END ; y", false, "x := 2 END ; y", ""},
        BranchCase{"CASE n OF 1 : a ; 2 : b ; END ; c", false, "CASE n OF 1 : a ; 2 : b ; END ", ";"},
        // A branch that begins with REPEAT is read in the simple form: the whole loop with its
        // condition, up to the ";" or ELSE at depth 0.
        BranchCase{"REPEAT a := 1 ; b := 2 UNTIL a > 3 ; c", false, "REPEAT a := 1 ; b := 2 UNTIL a > 3 ", ";"},
        BranchCase{"REPEAT a UNTIL b ELSE c", false, "REPEAT a UNTIL b ", "ELSE"},
        BranchCase{"REPEAT a ; REPEAT b UNTIL c UNTIL d", false, "REPEAT a ; REPEAT b UNTIL c UNTIL d", ""},
        // The REPEAT statement's own body: the block up to the matching UNTIL.
        BranchCase{"REPEAT a := 1 ; REPEAT b UNTIL c UNTIL d ; e", true, "a := 1 ; REPEAT b UNTIL c ", "UNTIL"},
        BranchCase{"REPEAT UNTIL True", true, "", "UNTIL"}, BranchCase{"REPEAT END", true, "", "END"},
        BranchCase{"REPEAT a := 1", true, "a := 1", ""}, BranchCase{"", false, "", ""}),
    tavrel::test_names::ByRowAnd<&BranchCase::text>());

TEST(ArgumentText, EndsAtCommaOrParenthesisOutsideNesting) {
  TKRVParser p("( 'a,b' + s , Copy ( s , 1 , 2 ) ) ; x");
  p.Next();
  EXPECT_EQ(ReadArgument(p), "'a,b' + s");
  EXPECT_EQ(p.TokenText(), ",");
  p.Next();
  EXPECT_EQ(ReadArgument(p), "Copy ( s , 1 , 2 )");
  EXPECT_EQ(p.TokenText(), ")");
  p.Next();
  p.Next();
  EXPECT_EQ(ReadArgument(p), "x");
  EXPECT_EQ(p.Kind(), tkEOF);
  EXPECT_EQ(ReadArgument(p), "");
  // The argument is cut out of the text as written, blanks inside it included.
  TKRVParser q("(a+b  * c,d)");
  q.Next();
  EXPECT_EQ(ReadArgument(q), "a+b  * c");
}

struct LabelCase {
  std::string labels;
  std::size_t stop_after;  // Test answers true on this call (1-based); 0: never
  std::vector<std::pair<std::string, std::string>> calls;
  bool result;
};

class CaseLabelTable : public testing::TestWithParam<LabelCase> {};

TEST_P(CaseLabelTable, SplitsItemsAndRanges) {
  const auto& c = GetParam();
  std::vector<std::pair<std::string, std::string>> calls;
  const bool result = AnyCaseLabel(c.labels, [&](std::string_view lo, std::string_view hi) {
    calls.emplace_back(lo, hi);
    return calls.size() == c.stop_after;
  });
  EXPECT_EQ(calls, c.calls);
  EXPECT_EQ(result, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaseLabelTable,
    testing::Values(LabelCase{"1 , 3 .. 5 , 7 ", 0, {{"1 ", "1 "}, {"3 ", " 5 "}, {"7 ", "7 "}}, false},
                    // Items after the first hit are not examined.
                    LabelCase{"1 , 3 .. 5 , 7 ", 2, {{"1 ", "1 "}, {"3 ", " 5 "}}, true},
                    LabelCase{
                        "Pos ( 'a' , s ) , 9 ", 0, {{"Pos ( 'a' , s ) ", "Pos ( 'a' , s ) "}, {"9 ", "9 "}}, false},
                    LabelCase{"1..3", 0, {{"1", "3"}}, false}, LabelCase{"", 0, {}, false}),
    tavrel::test_names::ByRowAnd<&LabelCase::labels>());

TEST(NestingStep, CountsOpenersAndClosersInAnyCase) {
  EXPECT_EQ(NestingStep("Begin"), 1);
  EXPECT_EQ(NestingStep("repeat"), 1);
  EXPECT_EQ(NestingStep("CASE"), 1);
  EXPECT_EQ(NestingStep("end"), -1);
  EXPECT_EQ(NestingStep("Until"), -1);
  EXPECT_EQ(NestingStep("ENDS"), 0);
  EXPECT_EQ(NestingStep("'END'"), 0);
  EXPECT_EQ(NestingStep("IF"), 0);
}

}  // namespace
}  // namespace korvo
