/*
 * Fills the interpreter's service table with pointers taken from the platform services, and uses
 * the shared stop-request test as the check that cancels a run.
 */
#include "app/script_services.h"

#include "platform/stop_signals.h"

namespace tavrel {

korvo::TKorvoServices ScriptServices(platform::Services& services, platform::MessagePump* messages) {
  korvo::TKorvoServices script;
  script.Processes = services.processes.get();
  script.Dialogs = services.dialogs.get();
  script.Collator = services.collator.get();
  script.Messages = messages;
  script.Clock = services.clock.get();
  script.CodePage = services.code_page;
  script.Cancelled = &platform::StopRequested;
  return script;
}

}  // namespace tavrel
