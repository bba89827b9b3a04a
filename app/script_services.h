#pragma once
// The operating-system services a script reaches through the built-ins, as Tavrel and tavrel-eval
// give them to the interpreter: program start and document open, dialogs, locale collation, waiting,
// and the window-message pump when there is a display connection. A stop request (platform/stop_signals.h)
// cancels a run.
#include "platform/message_pump.h"
#include "platform/services.h"
#include "script/korvo.h"

namespace tavrel {

// The interpreter's view of services, which must outlive it. messages may be null: ProcessMessages
// then has nothing to dispatch.
korvo::TKorvoServices ScriptServices(platform::Services& services, platform::MessagePump* messages);

}  // namespace tavrel
