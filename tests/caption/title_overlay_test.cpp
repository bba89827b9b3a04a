#include "caption/title_overlay.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/caption/fake_window_system.h"

namespace tavrel::caption {
namespace {

using testing::FakeClock;
using testing::FakeWindowSystem;
using Write = FakeWindowSystem::Write;

const std::string kText87 = "  - AC 87%";
const std::string kText86 = "  - AC 86%";
const std::string kText85 = "  - AC 85%";

struct Split {
  std::string prefix, inserted, suffix;
  bool operator==(const Split&) const = default;
};
Split SplitOf(const TAdtitle& overlay) {
  const TLiStr& s = overlay.Segments();
  return {s.GetItem(TLiStr::kPrefix), s.GetItem(TLiStr::kInserted), s.GetItem(TLiStr::kSuffix)};
}
void PrintTo(const Split& s, std::ostream* os) {
  *os << "{\"" << s.prefix << "\", \"" << s.inserted << "\", \"" << s.suffix << "\"}";
}

class OverlayTest : public ::testing::Test {
 protected:
  FakeWindowSystem windows;
  FakeClock clock;
};

// One window in the foreground; before each step the window may retitle itself, then the overlay
// gets the step's text (or, when the text stays, one more refresh).
struct Step {
  std::optional<std::string> window_retitles_to;
  std::string text;
};
struct SpliceCase {
  const char* name;
  std::string initial_title;
  std::vector<Step> steps;
  std::string expected_title;
  Split expected_split;
};

class SpliceTest : public OverlayTest, public ::testing::WithParamInterface<SpliceCase> {};

TEST_P(SpliceTest, FollowsTheWindowsOwnTitleChanges) {
  const SpliceCase& c = GetParam();
  const auto wnd = windows.AddWindow(c.initial_title);
  windows.SetForeground(wnd);
  TAdtitle overlay(windows, clock, {});
  for (const Step& step : c.steps) {
    if (step.window_retitles_to) windows.Rename(wnd, *step.window_retitles_to);
    // A new text refreshes by itself; the same text again takes an explicit refresh.
    if (step.text != overlay.Text()) {
      overlay.SetText(step.text);
    } else {
      overlay.Refresh();
    }
  }
  EXPECT_EQ(windows.Title(wnd), c.expected_title);
  EXPECT_EQ(SplitOf(overlay), c.expected_split);
  EXPECT_EQ(overlay.LastWindow(), wnd);
  EXPECT_TRUE(clock.sleeps.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpliceTest,
    ::testing::Values(
        SpliceCase{"FirstSpliceAppends", "Editor", {{{}, kText87}}, "Editor" + kText87, {"Editor", kText87, ""}},
        SpliceCase{"EmptyTitleGetsExactlyTheText", "", {{{}, kText87}}, kText87, {"", kText87, ""}},
        SpliceCase{"NewTextReplacedInPlace",
                   "Editor",
                   {{{}, kText87}, {{}, kText86}},
                   "Editor" + kText86,
                   {"Editor", kText86, ""}},
        SpliceCase{"TitleRewrittenWithoutTheTextStartsFresh",
                   "Editor",
                   {{{}, kText87}, {{}, kText86}, {"Editor*", kText86}},
                   "Editor*" + kText86,
                   {"Editor*", kText86, ""}},
        SpliceCase{"PrefixPutInFrontFoundBySearch",
                   "Editor",
                   {{{}, kText86}, {"X Editor" + kText86, kText85}},
                   "X Editor" + kText85,
                   {"X Editor", kText85, ""}},
        SpliceCase{"SuffixAppendedIsKeptAndLaterTextReplacedInPlace",
                   "Editor",
                   {{{}, kText86}, {"Editor" + kText86 + " [2]", kText86}, {{}, kText85}},
                   "Editor" + kText85 + " [2]",
                   {"Editor", kText85, " [2]"}},
        SpliceCase{"BothSidesChangedAroundTheText",
                   "Editor",
                   {{{}, kText87}, {"[1] Editor" + kText87 + " (mod)", kText86}},
                   "[1] Editor" + kText86 + " (mod)",
                   {"[1] Editor", kText86, " (mod)"}},
        SpliceCase{"PrefixChangedWhileASuffixIsRecorded",
                   "Editor",
                   {{{}, kText87}, {"Editor" + kText87 + " [2]", kText87}, {"* Editor" + kText87 + " [2]", kText86}},
                   "* Editor" + kText86 + " [2]",
                   {"* Editor", kText86, " [2]"}},
        SpliceCase{"TitleShortenedIntoTheOldPrefix",
                   "Editor",
                   {{{}, kText87}, {"Edit" + kText87, kText86}},
                   "Edit" + kText86,
                   {"Edit", kText86, ""}},
        SpliceCase{"EmptyTextRemovesItKeepingTheSuffix",
                   "Editor",
                   {{{}, kText87}, {"Editor" + kText87 + " [2]", kText87}, {{}, ""}},
                   "Editor [2]",
                   {"", "", ""}},
        SpliceCase{"EmptyTextOnAFreshWindowIsRecordedThenCleared", "Editor", {{{}, ""}}, "Editor", {"Editor", "", ""}},
        SpliceCase{
            "EmptyTextRecordedIsClearedByTheNextRefresh", "Editor", {{{}, ""}, {{}, ""}}, "Editor", {"", "", ""}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(OverlayTest, UnchangedCaptionIsReadOnceAndNotWritten) {
  const auto wnd = windows.AddWindow("Editor");
  windows.SetForeground(wnd);
  TAdtitle overlay(windows, clock, {});
  overlay.SetText(kText87);
  ASSERT_EQ(windows.writes.size(), 1u);
  const int reads = windows.reads;
  overlay.Refresh();
  EXPECT_EQ(windows.reads, reads + 1);
  EXPECT_EQ(windows.writes.size(), 1u);
}

TEST_F(OverlayTest, SameTextAgainReadsAndWritesNothing) {
  const auto wnd = windows.AddWindow("Editor");
  windows.SetForeground(wnd);
  TAdtitle overlay(windows, clock, {});
  overlay.SetText(kText87);
  windows.Rename(wnd, "Other");  // would be noticed by any refresh
  const int reads = windows.reads;
  overlay.SetText(kText87);
  EXPECT_EQ(windows.reads, reads);
  EXPECT_EQ(windows.writes.size(), 1u);
  EXPECT_EQ(windows.Title(wnd), "Other");
}

TEST_F(OverlayTest, SwitchingRestoresTheFirstWithoutItsSuffixAndAppendsToTheSecond) {
  const auto editor = windows.AddWindow("Editor");
  const auto mail = windows.AddWindow("Mail");
  windows.SetForeground(editor);
  TAdtitle overlay(windows, clock, {});
  overlay.SetText(kText86);
  windows.Rename(editor, "Editor" + kText86 + " [2]");
  overlay.Refresh();
  windows.SetForeground(mail);
  overlay.Refresh();
  EXPECT_EQ(windows.Title(editor), "Editor");
  EXPECT_EQ(windows.Title(mail), "Mail" + kText86);
  EXPECT_EQ(SplitOf(overlay), (Split{"Mail", kText86, ""}));
  EXPECT_EQ(overlay.LastWindow(), mail);
  // The window system learns which writes carry our text: the splices, not the restore.
  const std::vector<Write> writes{{editor, "Editor" + kText86}, {editor, "Editor"}, {mail, "Mail" + kText86}};
  EXPECT_EQ(windows.writes, writes);
  EXPECT_EQ(windows.inserted, (std::vector<std::string>{kText86, "", kText86}));
}

// The window being left changed its title after our last look; Restore cuts before the old text.
TEST_F(OverlayTest, SwitchingRestoresByTheFoundTextOrLeavesAForeignTitleAlone) {
  struct Case {
    std::string left_title;
    std::string expected;
  };
  for (const Case& c :
       {Case{"* Editor" + kText86 + " [3]", "* Editor"}, Case{"Editor*", "Editor*"}, Case{"Edit" + kText86, "Edit"}}) {
    FakeWindowSystem ws;
    const auto editor = ws.AddWindow("Editor");
    const auto mail = ws.AddWindow("Mail");
    ws.SetForeground(editor);
    TAdtitle overlay(ws, clock, {});
    overlay.SetText(kText86);
    ws.Rename(editor, c.left_title);
    ws.SetForeground(mail);
    const auto writes_before = ws.writes.size();
    overlay.Refresh();
    EXPECT_EQ(ws.Title(editor), c.expected) << c.left_title;
    const bool editor_written = ws.writes.size() - writes_before == 2;
    EXPECT_EQ(editor_written, c.left_title != c.expected) << c.left_title;
  }
}

struct ExclusionCase {
  const char* name;
  std::vector<std::string> lines;
  std::string title;
  bool excluded;
};

class ExclusionTest : public OverlayTest, public ::testing::WithParamInterface<ExclusionCase> {};

TEST_P(ExclusionTest, KeepsAwayFromWindowsWhoseTitleHoldsALine) {
  const ExclusionCase& c = GetParam();
  const auto wnd = windows.AddWindow(c.title);
  windows.SetForeground(wnd);
  TAdtitle overlay(windows, clock, c.lines);
  overlay.SetText(kText87);
  EXPECT_EQ(windows.Title(wnd), c.excluded ? c.title : c.title + kText87);
  EXPECT_EQ(windows.writes.empty(), c.excluded);
  EXPECT_EQ(overlay.LastWindow(), wnd);
}

INSTANTIATE_TEST_SUITE_P(Lines, ExclusionTest,
                         ::testing::Values(ExclusionCase{"Substring", {"Secret"}, "My Secret file", true},
                                           ExclusionCase{"AnyLineInTheList", {"nothing", "", "Secret"}, "Secret", true},
                                           ExclusionCase{"EmptyLineExcludesNothing", {""}, "Editor", false},
                                           ExclusionCase{"CaseMatters", {"secret"}, "Secret", false},
                                           ExclusionCase{"TrailingBlankIsPartOfTheLine", {"Edit "}, "Editor", false},
                                           ExclusionCase{"TrailingBlankMatches", {"Edit "}, "Edit me", true},
                                           ExclusionCase{"LeadingBlankIsPartOfTheLine", {" Editor"}, "Editor", false}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(OverlayTest, ExcludedWindowKeepsTheSegmentsAndIsLeftWithoutRestore) {
  const auto editor = windows.AddWindow("Editor");
  const auto secret = windows.AddWindow("Secret");
  windows.SetForeground(editor);
  TAdtitle overlay(windows, clock, {"Secret"});
  overlay.SetText(kText87);
  windows.SetForeground(secret);
  overlay.Refresh();
  EXPECT_EQ(windows.Title(editor), "Editor");
  EXPECT_EQ(windows.Title(secret), "Secret");
  windows.SetForeground(editor);
  overlay.Refresh();
  EXPECT_EQ(windows.Title(editor), "Editor" + kText87);
  EXPECT_EQ(windows.Title(secret), "Secret");
}

TEST_F(OverlayTest, NoVisibleForegroundKeepsServingTheLastWindowUntilItIsHidden) {
  const auto editor = windows.AddWindow("Editor");
  const auto hidden = windows.AddWindow("Hidden");
  windows.SetVisible(hidden, false);
  windows.SetForeground(editor);
  TAdtitle overlay(windows, clock, {});
  overlay.SetText(kText87);

  windows.SetForeground(platform::kNoWindow);
  overlay.SetText(kText86);
  EXPECT_EQ(windows.Title(editor), "Editor" + kText86);

  windows.SetForeground(hidden);  // an invisible foreground counts as none
  overlay.SetText(kText85);
  EXPECT_EQ(windows.Title(editor), "Editor" + kText85);
  EXPECT_EQ(windows.Title(hidden), "Hidden");

  windows.SetVisible(editor, false);
  const auto writes = windows.writes.size();
  const int reads = windows.reads;
  overlay.SetText(kText87);
  EXPECT_EQ(windows.writes.size(), writes);
  EXPECT_EQ(windows.reads, reads);
  EXPECT_EQ(overlay.LastWindow(), editor);
  EXPECT_EQ(SplitOf(overlay), (Split{"Editor", kText85, ""}));
}

// A window that rewrites its title on every look: the overlay tries five times, 100 ms apart, and
// writes nothing, since every title it could write was computed from one the window has replaced.
TEST_F(OverlayTest, TitleThatKeepsChangingIsNeverOverwritten) {
  const auto wnd = windows.AddWindow("Editor");
  windows.SetForeground(wnd);
  TAdtitle overlay(windows, clock, {});
  overlay.SetText(kText87);
  int counter = 0;
  windows.after_read = [&](platform::WindowHandle w) {
    windows.Rename(w, "Editor" + kText87 + " [" + std::to_string(++counter) + "]");
  };
  windows.writes.clear();
  overlay.SetText(kText86);
  EXPECT_EQ(clock.sleeps, (std::vector<std::uint32_t>{100, 100, 100, 100}));
  EXPECT_EQ(counter, 9);  // a look and a confirming look per attempt, the last one's confirmed by the write
  EXPECT_TRUE(windows.writes.empty());
  EXPECT_EQ(windows.changed_under_write, 1);
  EXPECT_EQ(windows.Title(wnd), "Editor" + kText87 + " [9]");
  // Once the window holds still, the next refresh replaces the text in its latest title.
  windows.after_read = nullptr;
  overlay.Refresh();
  EXPECT_EQ(windows.Title(wnd), "Editor" + kText86 + " [9]");
}

// The window retitles itself after the overlay's last look and before its write (a terminal setting
// its title twice in a row): the write is not made, and the title is computed again from the window's
// latest one, whether our text is in the title yet or not, and on restore too.
struct RetitleCase {
  const char* name;
  const char* before;             // the window's own title before the overlay's first step
  std::string renamed;            // what the window sets between the overlay's read and write
  std::string expected;           // the title afterwards
  std::vector<std::string> text;  // the texts the overlay is given, the last one while the window retitles
};
class RetitleTest : public OverlayTest, public ::testing::WithParamInterface<RetitleCase> {};

TEST_P(RetitleTest, LatestOwnTitleWins) {
  const RetitleCase& c = GetParam();
  const auto wnd = windows.AddWindow(c.before);
  windows.SetForeground(wnd);
  TAdtitle overlay(windows, clock, {});
  for (std::size_t i = 0; i + 1 < c.text.size(); ++i) overlay.SetText(c.text[i]);
  windows.before_write = [&](platform::WindowHandle w) {
    windows.Rename(w, c.renamed);
    windows.before_write = nullptr;
  };
  overlay.SetText(c.text.back());
  EXPECT_EQ(windows.Title(wnd), c.expected);
  EXPECT_EQ(windows.changed_under_write, 1);
  EXPECT_EQ(clock.sleeps, (std::vector<std::uint32_t>{100}));
}

// While the window system reports title changes, the retitle's report brings the next refresh: the
// splice ends at once instead of pausing, writes nothing over the window's new title, and the next
// refresh starts from it.
TEST_P(RetitleTest, ReportedChangeEndsTheSpliceAndTheNextRefreshAnswersIt) {
  const RetitleCase& c = GetParam();
  const auto wnd = windows.AddWindow(c.before);
  windows.SetForeground(wnd);
  TAdtitle overlay(windows, clock, {});
  overlay.SetChangesReported(true);
  for (std::size_t i = 0; i + 1 < c.text.size(); ++i) overlay.SetText(c.text[i]);
  windows.before_write = [&](platform::WindowHandle w) {
    windows.Rename(w, c.renamed);
    windows.before_write = nullptr;
  };
  overlay.SetText(c.text.back());
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_EQ(windows.changed_under_write, 1);
  EXPECT_EQ(windows.Title(wnd), c.renamed);
  overlay.Refresh();
  EXPECT_EQ(windows.Title(wnd), c.expected);
  EXPECT_TRUE(clock.sleeps.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetitleTest,
    ::testing::Values(RetitleCase{"FreshWindow", "A", "B", "B" + kText87, {kText87}},
                      RetitleCase{"TextAlreadyIn", "A", "B", "B" + kText86, {kText87, kText86}},
                      RetitleCase{
                          "OwnSuffixAdded", "A", "A" + kText87 + " [2]", "A" + kText86 + " [2]", {kText87, kText86}},
                      RetitleCase{"TextTakenOut", "A", "B", "B", {kText87, ""}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(OverlayTest, RestoreOfAWindowThatRetitledItselfKeepsItsNewTitle) {
  const auto editor = windows.AddWindow("A");
  const auto mail = windows.AddWindow("Mail");
  windows.SetForeground(editor);
  TAdtitle overlay(windows, clock, {});
  overlay.SetText(kText87);
  windows.before_write = [&](platform::WindowHandle w) {
    if (w == editor) windows.Rename(w, "B");
  };
  windows.SetForeground(mail);
  overlay.Refresh();
  windows.before_write = nullptr;
  EXPECT_EQ(windows.Title(editor), "B");
  EXPECT_EQ(windows.Title(mail), "Mail" + kText87);
}

TEST_F(OverlayTest, RefusedSpliceIsTriedAgainOnTheNextRefresh) {
  const auto wnd = windows.AddWindow("Editor");
  windows.SetForeground(wnd);
  TAdtitle overlay(windows, clock, {});
  windows.refuse_writes = true;
  overlay.SetText(kText87);
  EXPECT_EQ(windows.Title(wnd), "Editor");
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_EQ(SplitOf(overlay), (Split{"Editor", "", ""}));
  windows.refuse_writes = false;
  overlay.Refresh();
  EXPECT_EQ(windows.Title(wnd), "Editor" + kText87);
}

TEST_F(OverlayTest, TitleThatChangesOnceIsWrittenOnTheSecondAttempt) {
  const auto wnd = windows.AddWindow("Editor");
  windows.SetForeground(wnd);
  TAdtitle overlay(windows, clock, {});
  overlay.SetText(kText87);
  windows.after_read = [&](platform::WindowHandle w) {
    windows.Rename(w, "Editor" + kText87 + " [1]");
    windows.after_read = nullptr;
  };
  overlay.SetText(kText86);
  EXPECT_EQ(clock.sleeps, (std::vector<std::uint32_t>{100}));
  EXPECT_EQ(windows.Title(wnd), "Editor" + kText86 + " [1]");
}

// The window retitles right after the overlay's look (a toolkit's second title request): with
// changes reported, the confirming look ends the splice without a pause or a write.
TEST_F(OverlayTest, ReportedChangeSeenByTheConfirmingLookEndsTheSplice) {
  const auto wnd = windows.AddWindow("Editor");
  windows.SetForeground(wnd);
  TAdtitle overlay(windows, clock, {});
  overlay.SetChangesReported(true);
  overlay.SetText(kText87);
  windows.after_read = [&](platform::WindowHandle w) {
    windows.Rename(w, "Editor" + kText87 + " [1]");
    windows.after_read = nullptr;
  };
  windows.writes.clear();
  overlay.SetText(kText86);
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_TRUE(windows.writes.empty());
  overlay.Refresh();
  EXPECT_EQ(windows.Title(wnd), "Editor" + kText86 + " [1]");
}

// At stop no refresh follows to answer a report: a title that changes under the last splice is tried
// again, and the text still comes out.
TEST_F(OverlayTest, DestructorTriesAgainAfterAChangeEvenWhenChangesAreReported) {
  const auto wnd = windows.AddWindow("Editor");
  windows.SetForeground(wnd);
  {
    TAdtitle overlay(windows, clock, {});
    overlay.SetChangesReported(true);
    overlay.SetText(kText87);
    windows.before_write = [&](platform::WindowHandle w) {
      windows.Rename(w, "Editor" + kText87 + " [2]");
      windows.before_write = nullptr;
    };
  }
  EXPECT_EQ(windows.Title(wnd), "Editor [2]");
  EXPECT_EQ(clock.sleeps, (std::vector<std::uint32_t>{100}));
}

TEST_F(OverlayTest, WindowVanishingMidSpliceIsHarmless) {
  const auto wnd = windows.AddWindow("Editor");
  const auto other = windows.AddWindow("Mail");
  windows.SetForeground(wnd);
  TAdtitle overlay(windows, clock, {});
  overlay.SetText(kText87);
  windows.after_read = [&](platform::WindowHandle w) {
    windows.Destroy(w);
    windows.after_read = nullptr;
  };
  overlay.SetText(kText86);
  EXPECT_FALSE(windows.Exists(wnd));
  EXPECT_EQ(clock.sleeps.size(), 1u);  // the confirming look saw the title gone
  overlay.Refresh();                   // foreground names a window that no longer exists
  windows.SetForeground(other);
  overlay.Refresh();
  EXPECT_EQ(windows.Title(other), "Mail" + kText86);
}

TEST_F(OverlayTest, DestructorTakesTheTextOutKeepingTheSuffix) {
  const auto wnd = windows.AddWindow("Editor");
  windows.SetForeground(wnd);
  {
    TAdtitle overlay(windows, clock, {});
    overlay.SetText(kText87);
    windows.Rename(wnd, "Editor" + kText87 + " [2]");
    overlay.Refresh();
  }
  EXPECT_EQ(windows.Title(wnd), "Editor [2]");
  ASSERT_FALSE(windows.inserted.empty());
  EXPECT_EQ(windows.inserted.back(), "");
}

TEST_F(OverlayTest, DestructorRestoresTheWindowBeingLeft) {
  const auto editor = windows.AddWindow("Editor");
  const auto mail = windows.AddWindow("Mail");
  windows.SetForeground(editor);
  {
    TAdtitle overlay(windows, clock, {});
    overlay.SetText(kText87);
    windows.SetForeground(mail);
  }
  EXPECT_EQ(windows.Title(editor), "Editor");
  EXPECT_EQ(windows.Title(mail), "Mail");
}

// The last window stopped being shown (withdrawn to a tray) while it carried the text: the refreshes
// leave it alone, but the end takes the text out, keeping the window's own suffix as for a shown one.
struct HiddenAtStopCase {
  const char* name;
  bool another_hidden_window_has_the_foreground;
};
class HiddenAtStopTest : public OverlayTest, public ::testing::WithParamInterface<HiddenAtStopCase> {};

TEST_P(HiddenAtStopTest, DestructorTakesTheTextOutOfTheHiddenLastWindow) {
  const auto editor = windows.AddWindow("Editor");
  const auto tray = windows.AddWindow("Tray");
  windows.SetVisible(tray, false);
  windows.SetForeground(editor);
  {
    TAdtitle overlay(windows, clock, {});
    overlay.SetText(kText87);
    windows.Rename(editor, "Editor" + kText87 + " [2]");
    overlay.Refresh();
    windows.SetVisible(editor, false);
    windows.SetForeground(GetParam().another_hidden_window_has_the_foreground ? tray : platform::kNoWindow);
    overlay.Refresh();
    ASSERT_EQ(windows.Title(editor), "Editor" + kText87 + " [2]");
  }
  EXPECT_EQ(windows.Title(editor), "Editor [2]");
  EXPECT_EQ(windows.Title(tray), "Tray");
}

INSTANTIATE_TEST_SUITE_P(Foregrounds, HiddenAtStopTest,
                         ::testing::Values(HiddenAtStopCase{"NoWindow", false}, HiddenAtStopCase{"HiddenWindow", true}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// A window that retitles itself on every look while it is being left keeps the text for now; the
// overlay remembers it, finds its text again when it comes back to the foreground, and takes the text
// out at the end whichever window has the foreground then.
class LeftBehindTest : public OverlayTest {
 protected:
  // Leaves editor for mail while editor rewrites its title (our text kept in it) before every write.
  void LeaveWhileRetitling(TAdtitle& overlay, platform::WindowHandle editor, platform::WindowHandle mail) {
    int counter = 0;
    windows.before_write = [&, editor](platform::WindowHandle w) {
      if (w == editor) windows.Rename(w, "Editor" + kText87 + " [" + std::to_string(++counter) + "]");
    };
    windows.SetForeground(mail);
    overlay.Refresh();
    windows.before_write = nullptr;
  }
};

TEST_F(LeftBehindTest, DestructorTakesTheTextOutOfAWindowLeftWhileItRetitled) {
  const auto editor = windows.AddWindow("Editor");
  const auto mail = windows.AddWindow("Mail");
  windows.SetForeground(editor);
  {
    TAdtitle overlay(windows, clock, {});
    overlay.SetText(kText87);
    LeaveWhileRetitling(overlay, editor, mail);
    ASSERT_EQ(windows.Title(editor), "Editor" + kText87 + " [5]");
    EXPECT_EQ(windows.Title(mail), "Mail" + kText87);
  }
  EXPECT_EQ(windows.Title(editor), "Editor");
  EXPECT_EQ(windows.Title(mail), "Mail");
}

TEST_F(LeftBehindTest, WindowComingBackHasItsTextReplacedNotAddedAgain) {
  const auto editor = windows.AddWindow("Editor");
  const auto mail = windows.AddWindow("Mail");
  windows.SetForeground(editor);
  TAdtitle overlay(windows, clock, {});
  overlay.SetText(kText87);
  LeaveWhileRetitling(overlay, editor, mail);
  windows.SetForeground(editor);
  overlay.SetText(kText86);
  EXPECT_EQ(windows.Title(editor), "Editor" + kText86 + " [5]");
  EXPECT_EQ(windows.Title(mail), "Mail");
}

TEST_F(OverlayTest, DestructorSwallowsALostWindowSystem) {
  const auto wnd = windows.AddWindow("Editor");
  windows.SetForeground(wnd);
  auto overlay = std::make_unique<TAdtitle>(windows, clock, std::vector<std::string>{});
  overlay->SetText(kText87);
  windows.broken = true;
  EXPECT_THROW(overlay->Refresh(), platform::PlatformError);
  EXPECT_NO_THROW(overlay.reset());
}

}  // namespace
}  // namespace tavrel::caption
