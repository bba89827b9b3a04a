#pragma once
// Error texts that name the failed Windows call.
#include <string>

#include "platform/win32/windows_api.h"

namespace tavrel::platform {

// "CreateFileA: <the system's message> (error N)", UTF-8.
std::string Win32CallError(const char* call, DWORD error);

// The same for the calling thread's last error.
inline std::string LastWin32CallError(const char* call) { return Win32CallError(call, ::GetLastError()); }

}  // namespace tavrel::platform
