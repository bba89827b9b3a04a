/*
 * Builds an error text for a failed Windows call: the system's message for the code, trimmed at
 * its end, converted to UTF-8, between the call's name and the number.
 */
#include "platform/win32/win32_error.h"

#include "platform/win32/wide_text.h"

namespace tavrel::platform {

std::string Win32CallError(const char* call, DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // A failed lookup (length 0) leaves the text empty, so the result is just "call: (error N)".
  std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) ::LocalFree(buffer);
  // The system's messages end in a full stop and CR LF.
  while (!text.empty() &&
         (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  std::string result = std::string(call) + ": ";
  if (!text.empty()) result += WideToUtf8(text) + " ";
  return result + "(error " + std::to_string(error) + ")";
}

}  // namespace tavrel::platform
