/*
 * Drains the calling thread's message queue without waiting, translating and dispatching each
 * message, and turns every WM_QUIT into a stop request instead.
 */
#include "platform/win32/thread_messages.h"

#include "platform/win32/stop_aware_wait.h"
#include "platform/win32/windows_api.h"

namespace tavrel::platform {

void DispatchThreadMessages() {
  MSG message{};
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      SignalStop();
      continue;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

}  // namespace tavrel::platform
