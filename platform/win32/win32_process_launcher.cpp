#include "platform/win32/win32_process_launcher.h"

#include "platform/win32/windows_api.h"
// After windows.h:
#include <objbase.h>
#include <shellapi.h>

#include <cstdint>

#include "platform/win32/stop_aware_wait.h"
#include "platform/win32/unique_handle.h"

namespace tavrel::platform {

Win32ProcessLauncher::~Win32ProcessLauncher() {
  if (com_initialised_) ::CoUninitialize();
}

std::string Win32ProcessLauncher::CommandLine(const std::string& path, const std::string& command_line) {
  return "\"" + path + "\" " + command_line;
}

std::int64_t Win32ProcessLauncher::Exec(const std::string& path, const std::string& command_line, bool wait) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  ::GetStartupInfoA(&startup);
  // CreateProcessA may write into the command line, so it gets its own copy.
  std::string line = CommandLine(path, command_line);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr,
                        &startup, &info)) {
    return 0;
  }
  UniqueHandle process(info.hProcess);
  UniqueHandle thread(info.hThread);
  if (!wait) return -1;
  // A stop leaves the program running; only our handles of it are closed.
  if (WaitUnlessStopped(process.Get(), INFINITE) == WaitEnd::kStopped) return 0;
  DWORD exit_code = 0;
  if (!::GetExitCodeProcess(process.Get(), &exit_code)) return 0;
  return static_cast<std::int64_t>(exit_code);
}

std::uint32_t Win32ProcessLauncher::ShellOpen(const std::string& path, const std::string& command_line) {
  // Shell extensions that ShellExecute may hand the document to expect COM on the calling thread.
  if (!com_tried_) {
    com_tried_ = true;
    com_initialised_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  }
  HINSTANCE result = ::ShellExecuteA(nullptr, "open", path.c_str(), command_line.c_str(), nullptr, SW_SHOW);
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(result));
}

}  // namespace tavrel::platform
