#pragma once
// When the running program does its work. A cycle (read the power state, or run the script, and test
// the stop request) comes once per cycle length, or at once when the power source reports a change;
// while the cycle is off the timer (everything it looks at arrives as an event), only then. A
// refresh of the caption comes when a change of the windows was reported, but never sooner than one
// interval after the last one: the interval is both the shortest time between two refreshes and the
// longest a change waits. While nothing reports window changes, a refresh is due every interval. Only
// decisions on millisecond ticks (which wrap at 2^32) live here; the loop does the work.
#include <cstdint>

namespace tavrel {

class RefreshPacer {
 public:
  static constexpr std::uint32_t kNothingDue = 0xFFFFFFFF;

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
  std::uint32_t interval_;
  std::uint32_t cycle_length_;
  std::uint32_t last_cycle_;
  std::uint32_t last_refresh_;
  bool cycle_now_ = true;
  bool refresh_wanted_ = false;
  bool polling_ = false;
  bool cycle_on_timer_ = true;
};

}  // namespace tavrel
