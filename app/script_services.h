#pragma once
// The operating-system services a script reaches through the built-ins, as Tavrel and tavrel-eval
// give them to the interpreter: program start and document open, dialogs, locale collation, waiting,
// and the window-message pump when there is a display connection.
#include "platform/clock.h"
#include "platform/linux/dialog_client.h"
#include "platform/linux/icu_collator.h"
#include "platform/linux/posix_process_launcher.h"
#include "platform/message_pump.h"
#include "script/korvo.h"

namespace tavrel {

class ScriptServices {
 public:
  // messages may be null: ProcessMessages then has nothing to dispatch.
  ScriptServices(platform::Clock& clock, platform::MessagePump* messages);
  ScriptServices(const ScriptServices&) = delete;
  ScriptServices& operator=(const ScriptServices&) = delete;

  korvo::TKorvoServices Services();

 private:
  platform::CodePage code_page_;
  platform::PosixProcessLauncher processes_;
  platform::DialogClient dialogs_;
  platform::IcuCollator collator_;
  platform::Clock& clock_;
  platform::MessagePump* messages_;
};

}  // namespace tavrel
