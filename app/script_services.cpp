#include "app/script_services.h"

#include "platform/linux/code_page.h"

namespace tavrel {

ScriptServices::ScriptServices(platform::Clock& clock, platform::MessagePump* messages)
    : code_page_(platform::SystemCodePage()), collator_(code_page_), clock_(clock), messages_(messages) {}

korvo::TKorvoServices ScriptServices::Services() {
  korvo::TKorvoServices services;
  services.Processes = &processes_;
  services.Dialogs = &dialogs_;
  services.Collator = &collator_;
  services.Messages = messages_;
  services.Clock = &clock_;
  services.CodePage = code_page_;
  return services;
}

}  // namespace tavrel
