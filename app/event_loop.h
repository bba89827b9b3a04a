#pragma once
// The loop both modes share: it waits for events, not for time. It blocks on the platform's one wait
// (window changes, power changes, stop signals and a timer together), runs a cycle once per cycle
// length (the power state read, or the script run, and the stop request tested), or only on events
// where they tell everything the cycle looks at, writes a text only when it changed, and refreshes the
// caption when the windows changed, at most once per interval.
#include <cstdint>
#include <functional>
#include <string>

#include "app/command_line.h"
#include "caption/title_overlay.h"
#include "platform/clock.h"
#include "platform/event_wait.h"

namespace tavrel {

struct EventLoopParts {
  platform::Clock& clock;  // its tick only; the loop never sleeps on it
  platform::EventWait& events;
  caption::TAdtitle& overlay;
  // The work of one cycle: the text to show from now on.
  std::function<std::string()> cycle;
  // Asked at the start of every cycle: a request that cannot wake the wait (a later launch's flag).
  std::function<bool()> stop_requested;
  std::uint32_t interval;
  std::uint32_t cycle_length;
  // The cycle's text follows the power state alone (the default text): where the wait reports power
  // changes and stop requests, no cycle comes on a timer and the loop sleeps until something changes.
  bool text_follows_power = false;
};

// Returns when a stop is requested; errors of the cycle or of the windows leave it as they come.
void RunEventLoop(const EventLoopParts& parts);

// The time between two cycles: RepeatCount refreshes of Interval each, as the command line gives
// them (about a second), or one second when Interval is 0, which asks for no pause between refreshes.
std::uint32_t CycleLength(const CommandLine& settings);

}  // namespace tavrel
