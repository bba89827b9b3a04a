// The event-driven loop against fake windows, a fake clock and a scripted sequence of events: how
// often it wakes, when it refreshes, and what it writes.
#include "app/event_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/refresh_pacer.h"
#include "tests/caption/fake_window_system.h"

namespace tavrel {
namespace {

using caption::testing::FakeClock;
using caption::testing::FakeWindowSystem;

// Windows whose writes are stamped with the fake clock's tick.
class StampedWindows : public FakeWindowSystem {
 public:
  explicit StampedWindows(platform::Clock& clock) : clock_(clock) {}
  platform::TitleWrite SetWindowTextIf(platform::WindowHandle wnd, std::string_view expected,
                                       std::string_view text) override {
    return Stamped(FakeWindowSystem::SetWindowTextIf(wnd, expected, text));
  }
  platform::TitleWrite SetSplicedWindowTextIf(platform::WindowHandle wnd, std::string_view expected,
                                              std::string_view prefix, std::string_view inserted_text,
                                              std::string_view suffix) override {
    return Stamped(FakeWindowSystem::SetSplicedWindowTextIf(wnd, expected, prefix, inserted_text, suffix));
  }
  std::vector<std::uint32_t> write_ticks;

 private:
  platform::TitleWrite Stamped(platform::TitleWrite result) {
    if (result == platform::TitleWrite::kWritten) write_ticks.push_back(clock_.TickCount());
    return result;
  }
  platform::Clock& clock_;
};

// Events at fixed ticks. A wait moves the fake clock on to the first event before its end (running the
// event's action, such as a window renaming itself) or to its end.
class ScriptedEvents : public platform::EventWait {
 public:
  struct Event {
    std::function<void()> action;
    platform::Wakening wakening;
  };
  explicit ScriptedEvents(FakeClock& clock) : clock_(clock) {}

  void At(std::uint32_t tick, Event event) { events_.emplace(tick, std::move(event)); }
  // Stops the loop at tick.
  void StopAt(std::uint32_t tick) { At(tick, {nullptr, {.stop = true}}); }

  platform::Wakening Wait(std::uint32_t milliseconds) override {
    ++wakeups;
    waits.push_back(milliseconds);
    const std::uint32_t now = clock_.TickCount();
    const auto next = events_.begin();
    if (next != events_.end() && next->first <= now + static_cast<std::uint64_t>(milliseconds)) {
      if (next->first > now) clock_.Sleep(next->first - now);
      const Event event = next->second;
      events_.erase(next);
      if (event.action) event.action();
      return event.wakening;
    }
    clock_.Sleep(milliseconds);
    return {};
  }
  bool ReportsWindowChanges() override { return reports_changes; }
  bool ReportsPowerAndStopRequests() override { return reports_power_and_stop(); }

  bool reports_changes = true;
  std::function<bool()> reports_power_and_stop = [] { return false; };
  int wakeups = 0;
  std::vector<std::uint32_t> waits;

 private:
  FakeClock& clock_;
  std::multimap<std::uint32_t, Event> events_;
};

constexpr char kOwnTitle[] = "Editor";

struct LoopFixture : ::testing::Test {
  LoopFixture() : windows(clock), events(clock), overlay(windows, clock, {}) {
    window = windows.AddWindow(kOwnTitle);
    windows.SetForeground(window);
  }

  // Runs the loop until the scripted stop; cycle texts come from text (default: one fixed text).
  void Run(std::uint32_t interval, std::uint32_t cycle_length = 1000, bool text_follows_power = false) {
    RunEventLoop({clock, events, overlay,
                  [&] {
                    cycle_ticks.push_back(clock.TickCount());
                    return text(clock.TickCount());
                  },
                  [&] { return shared_stop_from != 0 && clock.TickCount() >= shared_stop_from; }, interval,
                  cycle_length, text_follows_power});
    stopped_at = clock.TickCount();
  }
  // The window retitles itself at tick, and the change is reported.
  void RenameAt(std::uint32_t tick, std::string title) {
    events.At(tick, {[this, title] { windows.Rename(window, title); }, {.windows_changed = true}});
  }

  FakeClock clock;
  StampedWindows windows;
  ScriptedEvents events;
  // Lives on after the loop, as in the program, where it takes the text out only at the very end.
  caption::TAdtitle overlay;
  platform::WindowHandle window;
  std::function<std::string(std::uint32_t)> text = [](std::uint32_t) { return std::string(" - AC 80%"); };
  std::uint32_t shared_stop_from = 0;
  std::vector<std::uint32_t> cycle_ticks;
  std::uint32_t stopped_at = 0;
};

TEST_F(LoopFixture, IdleWakesOncePerCycleAndWritesOnlyTheFirstTime) {
  events.StopAt(60'000);
  Run(100);
  EXPECT_EQ(windows.Title(window), "Editor - AC 80%");
  EXPECT_EQ(windows.writes.size(), 1u);
  // A power reading each second over a minute, and no other wake-up.
  EXPECT_EQ(cycle_ticks.size(), 60u);
  EXPECT_LE(events.wakeups, 61);
}

TEST_F(LoopFixture, APowerStateThatDidNotChangeWritesNothing) {
  text = [](std::uint32_t tick) { return std::string(tick < 5'000 ? " - AC 80%" : " - DC 79%"); };
  events.StopAt(10'000);
  Run(100);
  ASSERT_EQ(windows.writes.size(), 2u);
  EXPECT_EQ(windows.writes[1].title, "Editor - DC 79%");
  EXPECT_EQ(windows.write_ticks[1], 5'000u);
}

TEST_F(LoopFixture, AChangeAfterQuietIsAnsweredAtOnce) {
  RenameAt(5'030, "Editor 2");
  events.StopAt(8'000);
  Run(300);
  ASSERT_EQ(windows.writes.size(), 2u);
  EXPECT_EQ(windows.writes[1].title, "Editor 2 - AC 80%");
  EXPECT_EQ(windows.write_ticks[1], 5'030u);
}

// A window retitling without pause (every 5 ms) costs a few refreshes per interval, never more, and
// no retitling waits longer than an interval for the text to come back.
TEST_F(LoopFixture, AWindowRetitlingWithoutPauseGetsAFewRefreshesPerInterval) {
  std::vector<std::uint32_t> renames;
  for (std::uint32_t tick = 2'000; tick < 4'000; tick += 5) {
    RenameAt(tick, "Editor " + std::to_string(tick));
    renames.push_back(tick);
  }
  events.StopAt(5'000);
  Run(100);
  const std::vector<std::uint32_t>& writes = windows.write_ticks;
  // Within any interval, at most the quick refreshes of the span it ends and of the span it begins.
  constexpr std::size_t kMostInAnInterval = 2 * RefreshPacer::kQuickRefreshes;
  for (std::size_t i = 0; i + kMostInAnInterval < writes.size(); ++i) {
    EXPECT_GE(writes[i + kMostInAnInterval] - writes[i], 100u) << "writes " << i << " on";
  }
  EXPECT_LE(writes.size(), 1 + (2'000 / 100 + 1) * RefreshPacer::kQuickRefreshes);
  for (const std::uint32_t rename : renames) {
    const auto answer = std::lower_bound(writes.begin(), writes.end(), rename);
    ASSERT_NE(answer, writes.end()) << "rename at " << rename;
    EXPECT_LE(*answer - rename, 100u) << "rename at " << rename;
  }
  EXPECT_EQ(windows.Title(window), "Editor 3995 - AC 80%");
}

// Toolkits set a title in two requests (WM_NAME, then _NET_WM_NAME), each reported on its own: the
// first changes nothing the overlay reads, the second is answered as soon as it is reported, however
// soon after the first.
class TwoRequestTest : public LoopFixture, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(TwoRequestTest, TheSecondRequestIsAnsweredAtOnce) {
  const std::uint32_t gap = GetParam();
  RenameAt(5'030, "Editor - AC 80%");
  RenameAt(5'030 + gap, "Editor 2");
  events.StopAt(8'000);
  Run(100);
  ASSERT_EQ(windows.writes.size(), 2u);
  EXPECT_EQ(windows.writes[1].title, "Editor 2 - AC 80%");
  EXPECT_EQ(windows.write_ticks[1], 5'030 + gap);
}

INSTANTIATE_TEST_SUITE_P(Gaps, TwoRequestTest, ::testing::Values(0u, 1u, 4u, 40u),
                         [](const auto& gap_info) { return "Apart" + std::to_string(gap_info.param) + "ms"; });

// At 20 retitles a second, each made in two requests, every title gets the text before the next.
TEST_F(LoopFixture, AtTwentyRetitlesASecondEveryTitleGetsTheText) {
  std::vector<std::string> titles;
  for (std::uint32_t tick = 2'000; tick < 4'000; tick += 50) {
    const std::string title = "Editor " + std::to_string(tick);
    events.At(tick, {[this] { windows.Rename(window, windows.Title(window)); }, {.windows_changed = true}});
    RenameAt(tick + 3, title);
    titles.push_back(title);
  }
  events.StopAt(5'000);
  Run(100);
  std::vector<std::string> unanswered;
  for (const std::string& title : titles) {
    if (std::none_of(windows.writes.begin(), windows.writes.end(),
                     [&](const auto& write) { return write.title == title + " - AC 80%"; }))
      unanswered.push_back(title);
  }
  EXPECT_EQ(unanswered, std::vector<std::string>{});
}

TEST_F(LoopFixture, WithoutReportedChangesTheWindowsArePolledEveryInterval) {
  events.reports_changes = false;
  // Renamed without any event, as a focus change is without a window manager.
  events.At(3'050, {[this] { windows.Rename(window, "Quiet"); }, {}});
  events.StopAt(4'000);
  Run(200);
  ASSERT_EQ(windows.writes.size(), 2u);
  EXPECT_EQ(windows.writes[1].title, "Quiet - AC 80%");
  EXPECT_LE(windows.write_ticks[1], 3'050u + 200u);
  EXPECT_TRUE(std::all_of(events.waits.begin(), events.waits.end(), [](std::uint32_t ms) { return ms <= 200; }));
}

TEST_F(LoopFixture, APowerChangeRunsTheCycleAtOnce) {
  text = [](std::uint32_t tick) { return std::string(tick < 2'500 ? " - AC 80%" : " - DC 80%"); };
  events.At(2'500, {nullptr, {.power_changed = true}});
  events.StopAt(3'000);
  Run(100);
  ASSERT_EQ(windows.writes.size(), 2u);
  EXPECT_EQ(windows.write_ticks[1], 2'500u);
}

TEST_F(LoopFixture, AStopThatCannotWakeTheWaitIsSeenAtTheNextCycle) {
  shared_stop_from = 3'500;
  events.StopAt(60'000);
  Run(100);
  EXPECT_GE(stopped_at, 3'500u);
  EXPECT_LE(stopped_at, 4'000u);
}

TEST_F(LoopFixture, CyclesFollowTheCycleLength) {
  events.StopAt(7'000);
  Run(700, 700);
  EXPECT_EQ(cycle_ticks.size(), 10u);
}

// The cycle comes on a timer unless its text follows the power state alone and the wait reports both
// power changes and stop requests; then a quiet minute has no wake-up at all, and a power change or a
// stop still comes at once. The wait can stop reporting (the bus went), and the timer is back.
struct CycleTimerRow {
  const char* name;
  bool text_follows_power;
  std::uint32_t reported_until;  // the wait reports power changes and stop requests before this tick
  std::size_t cycles;            // over 0..60 s, with a power change at 20 s
};

class CycleTimerTest : public LoopFixture, public ::testing::WithParamInterface<CycleTimerRow> {};

TEST_P(CycleTimerTest, TheCycleLeavesTheTimerOnlyWhenEverythingItReadsIsReported) {
  const CycleTimerRow& row = GetParam();
  events.reports_power_and_stop = [&] { return clock.TickCount() < row.reported_until; };
  events.At(20'000, {nullptr, {.power_changed = true}});
  // The bus going is itself reported, as the desktop's power source does when it lets go of UPower.
  if (row.reported_until != 0 && row.reported_until < 60'000) {
    events.At(row.reported_until, {nullptr, {.power_changed = true}});
  }
  events.StopAt(60'000);
  Run(100, 1000, row.text_follows_power);
  EXPECT_EQ(cycle_ticks.size(), row.cycles);
  EXPECT_EQ(stopped_at, 60'000u);
  EXPECT_EQ(windows.Title(window), "Editor - AC 80%");
  if (row.reported_until == 60'000 && row.text_follows_power) {
    EXPECT_EQ(events.wakeups, 2);  // the power change and the stop
    EXPECT_EQ(cycle_ticks[1], 20'000u);
    EXPECT_EQ(events.waits.back(), platform::kWaitWithoutEnd);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, CycleTimerTest,
                         ::testing::Values(CycleTimerRow{"DefaultTextReported", true, 60'000, 2},
                                           CycleTimerRow{"ScriptTextReported", false, 60'000, 60},
                                           CycleTimerRow{"DefaultTextNotReported", true, 0, 60},
                                           CycleTimerRow{"DefaultTextReportedUntilTheBusWent", true, 30'000, 3 + 29}),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

TEST(RefreshPacer, CountsRightAcrossAWrapOfTheTick) {
  const std::uint32_t start = 0xFFFF'FF00u;
  RefreshPacer pacer(100, 1000, start);
  ASSERT_TRUE(pacer.CycleDue(start));
  pacer.CycleDone(start);
  for (std::uint32_t i = 0; i < RefreshPacer::kQuickRefreshes; ++i) {
    pacer.WindowsChanged();
    ASSERT_TRUE(pacer.RefreshDue(start));
    pacer.RefreshDone(start);
  }
  pacer.WindowsChanged();
  EXPECT_FALSE(pacer.RefreshDue(start + 50));
  EXPECT_EQ(pacer.WaitTime(start + 50), 50u);
  EXPECT_TRUE(pacer.RefreshDue(start + 100));  // past the wrap
  pacer.RefreshDone(start + 100);
  EXPECT_EQ(pacer.WaitTime(start + 100), 900u);
  EXPECT_FALSE(pacer.CycleDue(start + 999));
  EXPECT_TRUE(pacer.CycleDue(start + 1000));
}

TEST(CycleLength, IsTheRefreshesOfACycleOrASecondForNoPause) {
  struct Row {
    std::int32_t interval;
    std::int32_t repeat_count;
    std::uint32_t cycle;
  };
  for (const Row& row :
       {Row{100, 10, 1000}, Row{300, 3, 900}, Row{700, 1, 700}, Row{1000, 1, 1000}, Row{0, 1000, 1000}}) {
    CommandLine settings;
    settings.Interval = row.interval;
    settings.RepeatCount = row.repeat_count;
    EXPECT_EQ(CycleLength(settings), row.cycle) << "interval " << row.interval;
  }
}

}  // namespace
}  // namespace tavrel
