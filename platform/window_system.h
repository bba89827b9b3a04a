#pragma once
// The window operations the caption overlay works through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel::platform {

// 0 means "no window".
using WindowHandle = std::uint64_t;
inline constexpr WindowHandle kNoWindow = 0;

// A title the window set itself that is longer than this is left alone: it is neither spliced nor cut
// back, so no byte of it can be lost, and a backend need not read more of it than this and one byte.
inline constexpr std::size_t kMaxTitleBytes = 64 * 1024;

// What a write that depends on the caption the window shows did.
enum class TitleWrite {
  kWritten,  // the window still showed the caption expected, and now shows the new title
  kChanged,  // the window shows another caption now: nothing was written
  kGone,     // the window has gone, or could not take the title: nothing was written
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // The window the user works in, or kNoWindow.
  virtual WindowHandle GetForegroundWindow() = 0;
  // False for a window that no longer exists.
  virtual bool IsWindowVisible(WindowHandle wnd) = 0;
  // The title as bytes; empty for a window that no longer exists. The whole title when it is at most
  // kMaxTitleBytes long or exactly a title this program wrote on the window; otherwise at most its
  // first kMaxTitleBytes + 1 bytes, enough to tell that it is too long.
  virtual std::string GetWindowText(WindowHandle wnd) = 0;
  // Writes a title without our text: the window's own again. Failures (a window that has gone) are
  // ignored, here and below.
  virtual void SetWindowText(WindowHandle wnd, std::string_view text) = 0;
  // Writes the title prefix + inserted + suffix, where inserted is our text. A backend that can keeps
  // the window's own title beside it, so that SetWindowText with that title puts it back exactly, and
  // leaves a record on the window from which a copy started after a crash can take the text out again.
  virtual void SetSplicedWindowText(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                                    std::string_view suffix) {
    std::string text(prefix);
    text.append(inserted).append(suffix);
    SetWindowText(wnd, text);
  }

  // The same writes, made only while the window still shows exactly expected (the caption the new
  // title was computed from), so that a title the window set meanwhile is never overwritten. A
  // backend that can makes the comparison and the write one step no other client can come between.
  // A backend that keeps the title in more than one place takes our text out of each place on its own
  // (SetWindowTextIf with text equal to expected takes it out of all but the one shown) and answers
  // kWritten once it is out of all of them, whatever the window set in the others.
  virtual TitleWrite SetWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view text) {
    if (GetWindowText(wnd) != expected) return TitleWrite::kChanged;
    if (text != expected) SetWindowText(wnd, text);
    return TitleWrite::kWritten;
  }
  virtual TitleWrite SetSplicedWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view prefix,
                                            std::string_view inserted, std::string_view suffix) {
    if (GetWindowText(wnd) != expected) return TitleWrite::kChanged;
    SetSplicedWindowText(wnd, prefix, inserted, suffix);
    return TitleWrite::kWritten;
  }
};

}  // namespace tavrel::platform
