#include "platform/win32/win32_clock.h"

#include "platform/win32/windows_api.h"

namespace tavrel::platform {

void Win32Clock::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

std::uint32_t Win32Clock::TickCount() { return ::GetTickCount(); }

}  // namespace tavrel::platform
