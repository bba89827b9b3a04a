#include "platform/win32/win32_desktop.h"

#include <cstdint>

#include "platform/win32/thread_messages.h"
#include "platform/win32/win32_title_record.h"
#include "platform/win32/windows_api.h"

namespace tavrel::platform {
namespace {

HWND ToHwnd(WindowHandle wnd) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(wnd)); }
WindowHandle FromHwnd(HWND wnd) { return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(wnd)); }

}  // namespace

WindowHandle Win32Desktop::GetForegroundWindow() { return FromHwnd(::GetForegroundWindow()); }

bool Win32Desktop::IsWindowVisible(WindowHandle wnd) {
  return wnd != kNoWindow && ::IsWindowVisible(ToHwnd(wnd)) != FALSE;
}

AnsiTitle Win32Desktop::CurrentTitle(HWND window) {
  std::wstring wide = ReadWindowTitle(window);
  const auto written = written_.find(FromHwnd(window));
  if (written != written_.end()) {
    // Our own write, still there: the overlay finds the very bytes it wrote, also where the ANSI code
    // page would not give them back the same.
    if (written->second.Wide() == wide) return written->second;
    written_.erase(written);
  }
  return AnsiTitle::FromWide(wide, CP_ACP);
}

SetTextOutcome Win32Desktop::Write(HWND window, const std::wstring& title) {
  if (silent_.Contains(window)) return SetTextOutcome::kNoAnswer;
  const SetTextOutcome outcome = WriteWindowTitle(window, title);
  if (outcome == SetTextOutcome::kNoAnswer) silent_.Add(window);
  return outcome;
}

std::string Win32Desktop::GetWindowText(WindowHandle wnd) {
  if (wnd == kNoWindow) return {};
  return CurrentTitle(ToHwnd(wnd)).Bytes();
}

void Win32Desktop::SetWindowText(WindowHandle wnd, std::string_view text) {
  if (wnd == kNoWindow) return;
  HWND hwnd = ToHwnd(wnd);
  const AnsiTitle title = CurrentTitle(hwnd).Rewritten(text, CP_ACP);
  // A window that did not take it keeps our text, and with it the record that lets a later copy take
  // it out.
  if (Write(hwnd, title.Wide()) == SetTextOutcome::kNoAnswer) return;
  written_.erase(wnd);
  RemoveTitleRecord(hwnd);
}

void Win32Desktop::SetSplicedWindowText(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                                        std::string_view suffix) {
  if (wnd == kNoWindow) return;
  HWND hwnd = ToHwnd(wnd);
  if (!::IsWindow(hwnd)) {
    written_.erase(wnd);
    return;
  }
  const AnsiTitle current = CurrentTitle(hwnd);
  AnsiTitle title = current.Prefix(prefix, CP_ACP);
  const AnsiTitle ours = AnsiTitle::FromBytes(inserted, CP_ACP);
  const AnsiTitle own_suffix = current.Suffix(suffix, CP_ACP);
  const TitleSplit split{static_cast<std::uint32_t>(title.Wide().size()),
                         static_cast<std::uint32_t>(ours.Wide().size()),
                         static_cast<std::uint32_t>(own_suffix.Wide().size())};
  title.Append(ours).Append(own_suffix);
  // The record goes first, so that no moment has our text in the title without it. It stays when the
  // window does not answer in time: it may still take the title later.
  WriteTitleRecord(hwnd, title.Wide(), split);
  if (Write(hwnd, title.Wide()) == SetTextOutcome::kRefused) {
    RemoveTitleRecord(hwnd);
    written_.erase(wnd);
    return;
  }
  written_.insert_or_assign(wnd, std::move(title));
}

void Win32Desktop::RepairTitles() { RepairTitleRecords(); }

void Win32Desktop::ProcessMessages() { DispatchThreadMessages(); }

}  // namespace tavrel::platform
