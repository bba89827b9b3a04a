#include <memory>
#include <string>

#include "app/error_text.h"
#include "app/event_loop.h"
#include "app/refresh_loop.h"
#include "app/script_host.h"
#include "app/script_services.h"

namespace tavrel {

void RunScriptLoop(RefreshContext& context) {
  const CommandLine& settings = context.settings;
  platform::Clock& clock = *context.services.clock;

  // Loading the script comes before anything is put into a caption, so a failure here needs no clean-up.
  auto host = std::make_unique<ScriptHost>(LoadScriptSource(settings.ScriptFileName),
                                           ScriptServices(context.services, context.services.desktop.get()));

  // However the loop is left, the interpreter goes first and the caption is emptied after it.
  auto clean_up = [&] {
    host.reset();
    context.overlay.SetText("");
    context.overlay.Refresh();
  };
  try {
    host->SetUp(context.status, clock);
    RunEventLoop({clock, *context.services.events, context.overlay, [&] { return host->Cycle(context.status, clock); },
                  context.stop_requested, static_cast<std::uint32_t>(settings.Interval), CycleLength(settings)});
  } catch (const korvo::ERunCancelled&) {
    // A stop asked for while the script ran: no error, the run is simply abandoned.
  } catch (const korvo::EKorvoBase& e) {
    // The script's error leaves with the script's name and line, taken before the interpreter goes.
    EScriptFailure failure(e, settings.ScriptFileName, host->Interpreter().Source(),
                           host->Interpreter().Services().CodePage);
    try {
      clean_up();
    } catch (...) {
      // The error that ended the loop is the one worth reporting.
    }
    throw failure;
  } catch (...) {
    try {
      clean_up();
    } catch (...) {
      // The error that ended the loop is the one worth reporting.
    }
    throw;
  }
  clean_up();
}

}  // namespace tavrel
