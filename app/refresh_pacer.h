#pragma once
// When the running program does its work. A cycle (read the power state, or run the script, and test
// the stop request) comes once per cycle length, or at once when the power source reports a change;
// while the cycle is off the timer (everything it looks at arrives as an event), only then. A
// refresh of the caption comes at once when a change of the windows was reported, as long as fewer
// than kQuickRefreshes refreshes were made since the current span of one interval began; after that
// the change waits for the next span. Toolkits set a window's two title properties in separate
// requests, so one retitle is reported twice, often apart, and only the second shows the new title:
// it must not wait a whole interval. A window retitling without pause still costs at most
// kQuickRefreshes refreshes per interval, and no change waits longer than an interval. While nothing
// reports window changes, a refresh is due every interval. Only decisions on millisecond ticks (which
// wrap at 2^32) live here; the loop does the work.
#include <cstdint>

namespace tavrel {

class RefreshPacer {
 public:
  static constexpr std::uint32_t kNothingDue = 0xFFFFFFFF;
  // Enough for a few retitles in a row, each reported per property and by our own answer.
  static constexpr std::uint32_t kQuickRefreshes = 8;

  // now: the tick of the start, when the first cycle is due.
  RefreshPacer(std::uint32_t interval, std::uint32_t cycle_length, std::uint32_t now);

  // True while nothing reports a change of the windows, so that they are polled every interval.
  void SetPolling(bool polling) { polling_ = polling; }
  // False while every change a cycle looks at is reported, so that no cycle comes on time alone.
  void SetCycleOnTimer(bool on_timer) { cycle_on_timer_ = on_timer; }
  // The windows may have changed: a refresh is wanted.
  void WindowsChanged() { refresh_wanted_ = true; }
  // The power state changed: the next cycle is due at once.
  void PowerChanged() { cycle_now_ = true; }

  bool CycleDue(std::uint32_t now) const;
  // now: the tick at the end of the cycle's work, from which the next cycle is counted.
  void CycleDone(std::uint32_t now);
  bool RefreshDue(std::uint32_t now) const;
  // now: the tick at the end of the refresh, from which the interval is counted. A refresh made for
  // another reason (a new text) counts as well.
  void RefreshDone(std::uint32_t now);

  // How long the loop may wait at now before a cycle or a refresh is due; kNothingDue when only an
  // event can make one due.
  std::uint32_t WaitTime(std::uint32_t now) const;

 private:
  // Milliseconds until a refresh is due at now, 0 when it is; kNothingDue when only an event can make one due.
  std::uint32_t ToRefresh(std::uint32_t now) const;

  std::uint32_t interval_;
  std::uint32_t cycle_length_;
  std::uint32_t last_cycle_;
  std::uint32_t last_refresh_;
  std::uint32_t span_start_;
  std::uint32_t span_refreshes_ = 0;
  bool cycle_now_ = true;
  bool refresh_wanted_ = false;
  bool polling_ = false;
  bool cycle_on_timer_ = true;
};

}  // namespace tavrel
