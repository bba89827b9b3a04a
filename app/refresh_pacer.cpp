/*
 * Keeps the modular tick bookkeeping for cycles and refreshes: the loop asks CycleDue and
 * RefreshDue, reports finished work through CycleDone and RefreshDone, and sleeps for WaitTime in
 * between.
 */
#include "app/refresh_pacer.h"

#include <algorithm>

namespace tavrel {
namespace {

// Milliseconds left until length has passed since since; 0 once it has. Unsigned differences stay
// right across a wrap of the tick.
std::uint32_t Left(std::uint32_t now, std::uint32_t since, std::uint32_t length) {
  const std::uint32_t passed = now - since;
  return passed >= length ? 0 : length - passed;
}

}  // namespace

// The last refresh and the span start are placed one interval back, so under polling a refresh is
// due at once and the first RefreshDone opens a fresh span.
RefreshPacer::RefreshPacer(std::uint32_t interval, std::uint32_t cycle_length, std::uint32_t now)
    : interval_(interval),
      cycle_length_(cycle_length),
      last_cycle_(now),
      last_refresh_(now - interval),
      span_start_(now - interval) {}

bool RefreshPacer::CycleDue(std::uint32_t now) const {
  return cycle_now_ || (cycle_on_timer_ && Left(now, last_cycle_, cycle_length_) == 0);
}

void RefreshPacer::CycleDone(std::uint32_t now) {
  last_cycle_ = now;
  cycle_now_ = false;
}

bool RefreshPacer::RefreshDue(std::uint32_t now) const { return ToRefresh(now) == 0; }

void RefreshPacer::RefreshDone(std::uint32_t now) {
  // A span ends once a whole interval has passed since it began. With interval 1000 and a span
  // starting at 5000, a refresh at 6200 starts a new span whose count becomes 1.
  if (Left(now, span_start_, interval_) == 0) {
    span_start_ = now;
    span_refreshes_ = 0;
  }
  ++span_refreshes_;
  last_refresh_ = now;
  refresh_wanted_ = false;
}

std::uint32_t RefreshPacer::ToRefresh(std::uint32_t now) const {
  std::uint32_t wait = kNothingDue;
  if (polling_) wait = Left(now, last_refresh_, interval_);
  if (refresh_wanted_) wait = std::min(wait, span_refreshes_ < kQuickRefreshes ? 0 : Left(now, span_start_, interval_));
  return wait;
}

std::uint32_t RefreshPacer::WaitTime(std::uint32_t now) const {
  const std::uint32_t to_cycle = cycle_now_ ? 0 : cycle_on_timer_ ? Left(now, last_cycle_, cycle_length_) : kNothingDue;
  return std::min(to_cycle, ToRefresh(now));
}

}  // namespace tavrel
