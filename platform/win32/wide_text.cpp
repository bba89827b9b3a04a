/*
 * Converts between code-page bytes and UTF-16 by measuring first, then filling a buffer of that
 * size; any failure gives an empty string, and MessageToWide tries strict UTF-8 before the ANSI
 * code page.
 */
#include "platform/win32/wide_text.h"

#include <climits>

#include "platform/win32/windows_api.h"

namespace tavrel::platform {
namespace {

// MultiByteToWideChar over the whole text; false when flags reject it.
bool ToWide(UINT code_page, DWORD flags, std::string_view text, std::wstring& out) {
  out.clear();
  if (text.empty()) return true;
  // The calls take an int length, so a longer text is refused rather than cut short by the cast.
  if (text.size() > INT_MAX) return false;
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
  // The first call, with no buffer, only measures: zero means the flags rejected the bytes or the
  // call failed.
  if (length <= 0) return false;
  out.resize(static_cast<std::size_t>(length));
  return ::MultiByteToWideChar(code_page, flags, text.data(), size, out.data(), length) == length;
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) { return WideToBytes(text, CP_UTF8); }

std::wstring BytesToWide(std::string_view text, unsigned int code_page) {
  std::wstring out;
  ToWide(code_page, 0, text, out);
  return out;
}

std::string WideToBytes(std::wstring_view text, unsigned int code_page) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int length = ::WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string out(static_cast<std::size_t>(length), '\0');
  if (::WideCharToMultiByte(code_page, 0, text.data(), size, out.data(), length, nullptr, nullptr) != length) return {};
  return out;
}

std::wstring AnsiToWide(std::string_view text) { return BytesToWide(text, CP_ACP); }

std::string AnsiToUtf8(std::string_view text) { return WideToUtf8(AnsiToWide(text)); }

std::wstring MessageToWide(std::string_view text) {
  std::wstring out;
  // MB_ERR_INVALID_CHARS makes invalid UTF-8 fail the call instead of becoming U+FFFD, which sends
  // such text to the ANSI reading.
  if (ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, text, out)) return out;
  return AnsiToWide(text);
}

}  // namespace tavrel::platform
