#include "app/script_services.h"

namespace tavrel {

korvo::TKorvoServices ScriptServices(platform::Services& services, platform::MessagePump* messages) {
  korvo::TKorvoServices script;
  script.Processes = services.processes.get();
  script.Dialogs = services.dialogs.get();
  script.Collator = services.collator.get();
  script.Messages = messages;
  script.Clock = services.clock.get();
  script.CodePage = services.code_page;
  return script;
}

}  // namespace tavrel
