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
  // The clock paces the loops; the desktop's messages are dispatched while a script runs.
  platform::Services& services;
  // Tested once at the end of every cycle: a later launch or a termination signal asks to stop.
  std::function<bool()> stop_requested;
};

// Default mode: the built-in text, handed over once per cycle before the first pause.
void RunDefaultLoop(RefreshContext& context);

// Script mode: the text computed by the user's script, handed over before every refresh.
void RunScriptLoop(RefreshContext& context);

}  // namespace tavrel
