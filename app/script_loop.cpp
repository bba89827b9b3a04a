#include <stdexcept>

#include "app/refresh_loop.h"

namespace tavrel {

// Script mode needs the Korvo host, which this build does not have yet: the launch ends with a message
// instead of running without its script.
void RunScriptLoop(RefreshContext& context) {
  throw std::runtime_error("スクリプト[" + context.settings.ScriptFileName +
                           "]を実行できません: this build of tavrel cannot run scripts yet");
}

}  // namespace tavrel
