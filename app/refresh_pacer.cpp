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

RefreshPacer::RefreshPacer(std::uint32_t interval, std::uint32_t cycle_length, std::uint32_t now)
    : interval_(interval), cycle_length_(cycle_length), last_cycle_(now), last_refresh_(now - interval) {}

bool RefreshPacer::CycleDue(std::uint32_t now) const {
  return cycle_now_ || (cycle_on_timer_ && Left(now, last_cycle_, cycle_length_) == 0);
}

void RefreshPacer::CycleDone(std::uint32_t now) {
  last_cycle_ = now;
  cycle_now_ = false;
}

bool RefreshPacer::RefreshDue(std::uint32_t now) const {
  return (refresh_wanted_ || polling_) && Left(now, last_refresh_, interval_) == 0;
}

void RefreshPacer::RefreshDone(std::uint32_t now) {
  last_refresh_ = now;
  refresh_wanted_ = false;
}

std::uint32_t RefreshPacer::WaitTime(std::uint32_t now) const {
  const std::uint32_t to_cycle = cycle_now_ ? 0 : cycle_on_timer_ ? Left(now, last_cycle_, cycle_length_) : kNothingDue;
  const std::uint32_t to_refresh = refresh_wanted_ || polling_ ? Left(now, last_refresh_, interval_) : kNothingDue;
  return std::min(to_cycle, to_refresh);
}

}  // namespace tavrel
