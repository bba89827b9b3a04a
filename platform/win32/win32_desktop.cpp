#include "platform/win32/win32_desktop.h"

#include <cstdint>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_title_record.h"
#include "platform/win32/windows_api.h"

namespace tavrel::platform {
namespace {

HWND ToHwnd(WindowHandle wnd) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(wnd)); }
WindowHandle FromHwnd(HWND wnd) { return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(wnd)); }

// A title that grows between the length and the text is read again, this many times at most.
constexpr int kTextAttempts = 3;

std::wstring WideTitle(HWND hwnd) {
  const int length = ::GetWindowTextLengthW(hwnd);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 2, L'\0');
  const int got = ::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

// The ANSI form of a wide title, as GetWindowTextA would give it.
std::string AnsiOf(const std::wstring& text) {
  if (text.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

WindowHandle Win32Desktop::GetForegroundWindow() { return FromHwnd(::GetForegroundWindow()); }

bool Win32Desktop::IsWindowVisible(WindowHandle wnd) {
  return wnd != kNoWindow && ::IsWindowVisible(ToHwnd(wnd)) != FALSE;
}

std::string Win32Desktop::GetWindowText(WindowHandle wnd) {
  if (wnd == kNoWindow) return {};
  HWND hwnd = ToHwnd(wnd);
  std::string text;
  for (int attempt = 0; attempt < kTextAttempts; ++attempt) {
    const int length = ::GetWindowTextLengthA(hwnd);
    if (length <= 0) return {};
    // One byte more than announced: a text that fills it has grown meanwhile.
    const int capacity = length + 2;
    text.assign(static_cast<std::size_t>(capacity), '\0');
    const int got = ::GetWindowTextA(hwnd, text.data(), capacity);
    if (got <= 0) return {};
    text.resize(static_cast<std::size_t>(got));
    if (got <= length) break;
  }
  return text;
}

void Win32Desktop::SetWindowText(WindowHandle wnd, std::string_view text) {
  if (wnd == kNoWindow) return;
  HWND hwnd = ToHwnd(wnd);
  const auto kept = kept_.find(wnd);
  if (kept != kept_.end()) {
    // A title the window set since our write is its own now.
    const std::wstring own = WideTitle(hwnd) == kept->second.written ? kept->second.own : std::wstring();
    kept_.erase(kept);
    RemoveTitleRecord(hwnd);
    if (!own.empty() && AnsiOf(own) == text) {
      ::SetWindowTextW(hwnd, own.c_str());
      return;
    }
  }
  const std::string terminated(text);
  ::SetWindowTextA(hwnd, terminated.c_str());
}

void Win32Desktop::SetSplicedWindowText(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                                        std::string_view suffix) {
  if (wnd == kNoWindow) return;
  HWND hwnd = ToHwnd(wnd);
  if (!::IsWindow(hwnd)) {
    kept_.erase(wnd);
    return;
  }
  const std::wstring current = WideTitle(hwnd);
  const auto kept = kept_.find(wnd);
  std::wstring own = kept != kept_.end() && current == kept->second.written ? kept->second.own : current;
  const std::wstring wide_prefix = AnsiToWide(prefix);
  const std::wstring wide_inserted = AnsiToWide(inserted);
  const std::wstring wide_suffix = AnsiToWide(suffix);
  const std::wstring written = wide_prefix + wide_inserted + wide_suffix;
  // The record goes first, so that no moment has our text in the title without it.
  WriteTitleRecord(hwnd, written,
                   {static_cast<std::uint32_t>(wide_prefix.size()), static_cast<std::uint32_t>(wide_inserted.size()),
                    static_cast<std::uint32_t>(wide_suffix.size())});
  ::SetWindowTextW(hwnd, written.c_str());
  // What the window holds now, which a control may have cut.
  kept_[wnd] = Kept{std::move(own), WideTitle(hwnd)};
}

void Win32Desktop::RepairTitles() { RepairTitleRecords(); }

void Win32Desktop::ProcessMessages() {
  MSG message{};
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Not ours to act on: left for whoever runs the thread's own loop.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

}  // namespace tavrel::platform
