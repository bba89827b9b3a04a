#pragma once
// The two refresh loops of the running instance and what they work with.
#include <functional>

#include "app/battery_status.h"
#include "app/command_line.h"
#include "caption/title_overlay.h"
#include "platform/services.h"

namespace tavrel {

struct RefreshContext {
  const CommandLine& settings;
  TBatteryStatus& status;
  caption::TAdtitle& overlay;
  // The loops wait on services.events and read ticks from services.clock; the desktop's messages are
  // dispatched while a script runs.
  platform::Services& services;
  // Tested at the start of every cycle: a later launch asks to stop (termination signals wake the
  // wait instead).
  std::function<bool()> stop_requested;
};

// Default mode: the built-in text, made once per cycle from a fresh power snapshot.
void RunDefaultLoop(RefreshContext& context);

// Script mode: the text computed by the user's script, run once per cycle. A stop asked for while the
// script runs abandons the run quietly.
void RunScriptLoop(RefreshContext& context);

}  // namespace tavrel
