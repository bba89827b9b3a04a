#include "platform/win32/win32_desktop.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/win32/thread_messages.h"
#include "platform/win32/windows_api.h"

namespace tavrel::platform {
namespace {

HWND ToHwnd(WindowHandle wnd) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(wnd)); }
WindowHandle FromHwnd(HWND wnd) { return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(wnd)); }

std::uint32_t Units(const AnsiTitle& title) { return static_cast<std::uint32_t>(title.Wide().size()); }

// prefix + inserted + suffix, where the window's own parts keep current's UTF-16 where they agree with it.
std::pair<AnsiTitle, TitleSplit> SplicedTitle(const AnsiTitle& current, std::string_view prefix,
                                              std::string_view inserted, std::string_view suffix) {
  AnsiTitle title = current.Prefix(prefix, CP_ACP);
  const AnsiTitle ours = AnsiTitle::FromBytes(inserted, CP_ACP);
  const AnsiTitle own_suffix = current.Suffix(suffix, CP_ACP);
  const TitleSplit split{Units(title), Units(ours), Units(own_suffix)};
  title.Append(ours).Append(own_suffix);
  return {std::move(title), split};
}

// The window's own prefix and suffix, without what split says is ours.
AnsiTitle WithoutOurText(const AnsiTitle& title, const TitleSplit& split) {
  std::wstring own = title.Wide().substr(0, split.prefix);
  own.append(title.Wide().substr(split.prefix + split.inserted));
  return AnsiTitle::FromWide(own, CP_ACP);
}

}  // namespace

Win32Desktop::~Win32Desktop() {
  for (auto& [wnd, doubt] : in_doubt_) {
    if (!doubt.split) continue;
    doubt.wanted = WithoutOurText(doubt.wanted, *doubt.split);
    doubt.split.reset();
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopWaitForWritesMs);
  for (;;) {
    SettleWrites();
    if (in_doubt_.empty()) return;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return;
    // The answers come in as callbacks, run while this thread takes in its messages.
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left, 50)), QS_ALLINPUT);
    DispatchThreadMessages();
  }
}

WindowHandle Win32Desktop::GetForegroundWindow() {
  SettleWrites();
  return FromHwnd(::GetForegroundWindow());
}

bool Win32Desktop::IsWindowVisible(WindowHandle wnd) {
  return wnd != kNoWindow && ::IsWindowVisible(ToHwnd(wnd)) != FALSE;
}

AnsiTitle Win32Desktop::CurrentTitle(HWND window) {
  const auto doubt = in_doubt_.find(FromHwnd(window));
  if (doubt != in_doubt_.end()) return doubt->second.wanted;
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

TitleWrite Win32Desktop::Write(HWND window, const AnsiTitle& current, AnsiTitle title,
                               const std::optional<TitleSplit>& split) {
  const auto doubt = in_doubt_.find(FromHwnd(window));
  if (doubt == in_doubt_.end()) return Send(window, current.Wide(), std::move(title), split);
  // Another message now would wait on the window again, and might be taken before the one it has not
  // answered yet: the title is written once it answers.
  doubt->second.wanted = std::move(title);
  doubt->second.split = split;
  return TitleWrite::kWritten;
}

TitleWrite Win32Desktop::Send(HWND window, const std::wstring& before, AnsiTitle title,
                              const std::optional<TitleSplit>& split) {
  const WindowHandle wnd = FromHwnd(window);
  // The record goes first, so that no moment has our text in the title without it. It stays while the
  // window is in doubt: it may still take the title later.
  if (split) WriteTitleRecord(window, title.Wide(), *split);
  switch (WriteWindowTitle(window, title.Wide())) {
    case SetTextOutcome::kTaken:
      if (split) {
        written_.insert_or_assign(wnd, std::move(title));
      } else {
        written_.erase(wnd);
        RemoveTitleRecord(window);
      }
      return TitleWrite::kWritten;
    case SetTextOutcome::kRefused:
      written_.erase(wnd);
      RemoveTitleRecord(window);
      return TitleWrite::kGone;
    case SetTextOutcome::kNoAnswer:
      break;
  }
  written_.erase(wnd);
  silent_.Add(window);
  std::wstring sent = title.Wide();
  in_doubt_.insert_or_assign(wnd, WriteInDoubt{before, std::move(sent), std::move(title), split});
  return TitleWrite::kWritten;
}

void Win32Desktop::SettleWrites() {
  std::vector<WindowHandle> windows;
  windows.reserve(in_doubt_.size());
  for (const auto& entry : in_doubt_) windows.push_back(entry.first);
  for (const WindowHandle wnd : windows) Settle(wnd);
}

void Win32Desktop::Settle(WindowHandle wnd) {
  const auto found = in_doubt_.find(wnd);
  if (found == in_doubt_.end()) return;
  HWND window = ToHwnd(wnd);
  if (silent_.Contains(window)) return;
  // It answered (or went): everything sent before has been taken, or never will be.
  WriteInDoubt doubt = std::move(found->second);
  in_doubt_.erase(found);
  written_.erase(wnd);
  if (!::IsWindow(window)) return;
  const std::wstring now = ReadWindowTitle(window);
  if (now != doubt.sent && now != doubt.before) {
    // A title the window set itself since: it stays, and the record no longer describes it.
    RemoveTitleRecord(window);
    return;
  }
  if (now != doubt.wanted.Wide()) {
    Send(window, now, std::move(doubt.wanted), doubt.split);
    return;
  }
  if (doubt.split) {
    WriteTitleRecord(window, now, *doubt.split);
    written_.insert_or_assign(wnd, std::move(doubt.wanted));
  } else {
    RemoveTitleRecord(window);
  }
}

std::string Win32Desktop::GetWindowText(WindowHandle wnd) {
  if (wnd == kNoWindow) return {};
  Settle(wnd);
  return CurrentTitle(ToHwnd(wnd)).Bytes();
}

void Win32Desktop::SetWindowText(WindowHandle wnd, std::string_view text) {
  if (wnd == kNoWindow) return;
  Settle(wnd);
  HWND window = ToHwnd(wnd);
  const AnsiTitle current = CurrentTitle(window);
  Write(window, current, current.Rewritten(text, CP_ACP), std::nullopt);
}

void Win32Desktop::SetSplicedWindowText(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                                        std::string_view suffix) {
  if (wnd == kNoWindow) return;
  Settle(wnd);
  HWND window = ToHwnd(wnd);
  if (!::IsWindow(window)) {
    written_.erase(wnd);
    return;
  }
  const AnsiTitle current = CurrentTitle(window);
  auto [title, split] = SplicedTitle(current, prefix, inserted, suffix);
  Write(window, current, std::move(title), split);
}

TitleWrite Win32Desktop::SetWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view text) {
  if (wnd == kNoWindow) return TitleWrite::kGone;
  Settle(wnd);
  HWND window = ToHwnd(wnd);
  if (!::IsWindow(window)) {
    written_.erase(wnd);
    return TitleWrite::kGone;
  }
  const AnsiTitle current = CurrentTitle(window);
  if (current.Bytes() != expected) return TitleWrite::kChanged;
  return Write(window, current, current.Rewritten(text, CP_ACP), std::nullopt);
}

TitleWrite Win32Desktop::SetSplicedWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view prefix,
                                                std::string_view inserted, std::string_view suffix) {
  if (wnd == kNoWindow) return TitleWrite::kGone;
  Settle(wnd);
  HWND window = ToHwnd(wnd);
  if (!::IsWindow(window)) {
    written_.erase(wnd);
    return TitleWrite::kGone;
  }
  const AnsiTitle current = CurrentTitle(window);
  if (current.Bytes() != expected) return TitleWrite::kChanged;
  auto [title, split] = SplicedTitle(current, prefix, inserted, suffix);
  return Write(window, current, std::move(title), split);
}

void Win32Desktop::RepairTitles() {
  for (const RecordedTitle& found : FindTitleRecords()) {
    if (!found.repaired) {
      RemoveTitleRecord(found.window);
      continue;
    }
    // A window that closes meanwhile fails this, which is all that happens; one that does not answer
    // is in doubt, with the record still on it.
    Send(found.window, found.title, AnsiTitle::FromWide(*found.repaired, CP_ACP), std::nullopt);
  }
}

void Win32Desktop::ProcessMessages() {
  DispatchThreadMessages();
  SettleWrites();
}

}  // namespace tavrel::platform
