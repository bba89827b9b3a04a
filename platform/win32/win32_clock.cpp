/*
 * Implements Clock with Sleep and GetTickCount; only PauseUnlessStopped ends early, returning
 * false once a stop cuts the wait short.
 */
#include "platform/win32/win32_clock.h"

#include "platform/win32/stop_aware_wait.h"
#include "platform/win32/windows_api.h"

namespace tavrel::platform {

void Win32Clock::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

bool Win32Clock::PauseUnlessStopped(std::uint32_t milliseconds) {
  return WaitUnlessStopped(nullptr, milliseconds) != WaitEnd::kStopped;
}

std::uint32_t Win32Clock::TickCount() { return ::GetTickCount(); }

}  // namespace tavrel::platform
