#include "caption/title_overlay.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

#include "platform/errors.h"

namespace tavrel::caption {
namespace {

constexpr int kAttempts = 5;
constexpr std::uint32_t kRetryPauseMs = 100;

// Index of the first byte where caption departs from the old prefix (or where the compared part ends).
std::size_t PrefixBound(const std::string& prefix, const std::string& caption) {
  if (prefix.empty()) return 0;
  const std::size_t limit = std::min(prefix.size(), caption.size());
  return static_cast<std::size_t>(
      std::mismatch(prefix.begin(), prefix.begin() + static_cast<std::ptrdiff_t>(limit), caption.begin()).first -
      prefix.begin());
}

// Exclusive end of the part of caption that precedes what still agrees with the old suffix, plus one
// byte; the whole caption when there is no old suffix.
std::size_t SuffixBound(const std::string& suffix, const std::string& caption) {
  if (suffix.empty()) return caption.size();
  const auto c_len = static_cast<std::ptrdiff_t>(caption.size());
  const auto x_len = static_cast<std::ptrdiff_t>(suffix.size());
  const std::ptrdiff_t shift = c_len - x_len;  // caption position = suffix position + shift
  const std::ptrdiff_t lowest = x_len > c_len ? 0 : shift;
  std::ptrdiff_t j = c_len - 1;
  while (j >= lowest && suffix[static_cast<std::size_t>(j - shift)] == caption[static_cast<std::size_t>(j)]) --j;
  return std::min(static_cast<std::size_t>(j + 2), caption.size());
}

// True when text appears in caption at byte index at.
bool OccursAt(const std::string& caption, std::size_t at, const std::string& text) {
  return at <= caption.size() && caption.size() - at >= text.size() && caption.compare(at, text.size(), text) == 0;
}

std::string Tail(const std::string& s, std::size_t from) { return from < s.size() ? s.substr(from) : std::string(); }

}  // namespace

TAdtitle::TAdtitle(platform::WindowSystem& windows, platform::Clock& clock, std::vector<std::string> exclusions)
    : FWindows(windows), FClock(clock), FExclusions(std::move(exclusions)) {}

TAdtitle::~TAdtitle() {
  FText.clear();
  // No refresh comes after this one to answer a change report: a title that changes under the last
  // splices is tried again here.
  FChangesReported = false;
  try {
    Refresh();
    // The last window is hidden (withdrawn to a tray) or nothing has the foreground: the text still
    // comes out of it, as it would from a shown one.
    if (FLastWnd != platform::kNoWindow && !FSegments.GetItem(TLiStr::kInserted).empty()) Splice(FLastWnd, FText);
    // Once more each, and no more: a window that still will not hold still keeps what it has.
    const std::map<platform::WindowHandle, TLiStr> left_behind = std::exchange(FLeftBehind, {});
    for (const auto& [wnd, segments] : left_behind) {
      FSegments = segments;
      Restore(wnd);
    }
  } catch (const platform::PlatformError&) {
    // The window system is gone (lost X connection); there is no caption left to clean.
  }
}

void TAdtitle::SetText(std::string_view text) {
  if (text == FText) return;
  FText.assign(text);
  Refresh();
}

void TAdtitle::Refresh() {
  const platform::WindowHandle foreground = GetTargetWindow();
  if (foreground != platform::kNoWindow) {
    if (foreground != FLastWnd) {
      Restore(FLastWnd);
      // A window we could not take the text out of comes back with its split, so the text is found
      // and replaced rather than appended a second time.
      const auto left = FLeftBehind.find(foreground);
      if (left != FLeftBehind.end()) {
        FSegments = left->second;
        FLeftBehind.erase(left);
      }
    }
    FTargetWnd = foreground;
  } else {
    // Nothing visible has the foreground: keep serving the last window while it stays visible.
    if (FLastWnd == platform::kNoWindow || !FWindows.IsWindowVisible(FLastWnd)) return;
    FTargetWnd = FLastWnd;
  }
  Splice(FTargetWnd, FText);
  FLastWnd = FTargetWnd;
}

platform::WindowHandle TAdtitle::GetTargetWindow() {
  const platform::WindowHandle wnd = FWindows.GetForegroundWindow();
  if (wnd != platform::kNoWindow && FWindows.IsWindowVisible(wnd)) return wnd;
  return platform::kNoWindow;
}

std::string TAdtitle::GetCaption(platform::WindowHandle wnd) {
  if (wnd == platform::kNoWindow) return {};
  return FWindows.GetWindowText(wnd);
}

bool TAdtitle::IsExcluded(const std::string& caption) const {
  return std::any_of(FExclusions.begin(), FExclusions.end(),
                     [&](const std::string& line) { return !line.empty() && caption.find(line) != std::string::npos; });
}

void TAdtitle::Splice(platform::WindowHandle wnd, const std::string& text) {
  if (wnd == platform::kNoWindow) {
    FSegments.Clear();
    return;
  }
  for (int attempt = 1;; ++attempt) {
    if (attempt > 1) FClock.Sleep(kRetryPauseMs);
    const std::string caption = GetCaption(wnd);
    if (IsExcluded(caption)) return;
    // A title we wrote ourselves may pass the limit by our text; one the window set may not.
    if (caption.size() > kMaxTitleBytes && caption != FSegments.Join()) return;

    const std::string prefix = FSegments.GetItem(TLiStr::kPrefix);
    const std::string inserted = FSegments.GetItem(TLiStr::kInserted);
    const std::string suffix = FSegments.GetItem(TLiStr::kSuffix);
    const std::string joined = FSegments.Join();

    if (caption == joined) {
      // The caption is still what we wrote or last recorded.
      if (inserted == text) break;
    } else if (caption.empty() || joined.empty() || inserted.empty()) {
      if (StartFresh(wnd, caption, text) != platform::TitleWrite::kChanged || !RetriesAfterChange(attempt)) return;
      continue;
    } else if (OccursAt(caption, prefix.size(), inserted)) {
      // The old text still follows a prefix of the old length, whatever became of prefix and suffix.
      FSegments.SetItem(TLiStr::kSuffix, Tail(caption, prefix.size() + inserted.size()));
      FSegments.SetItem(TLiStr::kPrefix, caption.substr(0, prefix.size()));
      if (inserted == text) return;
    } else {
      // The caption changed around or over the old text: look for it between what still agrees
      // with the old prefix and the old suffix.
      const std::size_t begin = PrefixBound(prefix, caption);
      const std::size_t end = SuffixBound(suffix, caption);
      const std::size_t found =
          end > begin ? std::string_view(caption).substr(begin, end - begin).find(inserted) : std::string::npos;
      if (found == std::string::npos) {
        if (StartFresh(wnd, caption, text) != platform::TitleWrite::kChanged || !RetriesAfterChange(attempt)) return;
        continue;
      }
      const std::size_t at = begin + found;
      FSegments.SetItem(TLiStr::kSuffix, Tail(caption, at + inserted.size()));
      FSegments.SetItem(TLiStr::kPrefix, caption.substr(0, at));
    }
    FSegments.SetItem(TLiStr::kInserted, text);

    // The window may be rewriting its title right now; write only once it holds still. The write
    // itself is made only while the window still shows caption: a title it set after our look is
    // its own and wins, and the next attempt starts from it.
    platform::TitleWrite result = platform::TitleWrite::kChanged;
    if (attempt == kAttempts || GetCaption(wnd) == caption) {
      result = text.empty() ? FWindows.SetWindowTextIf(wnd, caption, FSegments.Join())
                            : FWindows.SetSplicedWindowTextIf(wnd, caption, FSegments.GetItem(TLiStr::kPrefix), text,
                                                              FSegments.GetItem(TLiStr::kSuffix));
    }
    if (result != platform::TitleWrite::kWritten) {
      // The window still shows the old text (or a title of its own), so the next look must search
      // for that one, not for the new text that was not written.
      FSegments.SetItem(TLiStr::kInserted, inserted);
      if (result == platform::TitleWrite::kChanged && RetriesAfterChange(attempt)) continue;
      return;
    }
    break;
  }
  if (text.empty()) FSegments.Clear();
}

bool TAdtitle::RetriesAfterChange(int attempt) const {
  // A reported change (a toolkit's second title request, say) wakes the next refresh at once; a pause
  // here would hold up everything else until then.
  return !FChangesReported && attempt < kAttempts;
}

platform::TitleWrite TAdtitle::StartFresh(platform::WindowHandle wnd, const std::string& caption,
                                          const std::string& text) {
  FSegments.SetItem(TLiStr::kSuffix, {});
  FSegments.SetItem(TLiStr::kPrefix, caption);
  FSegments.SetItem(TLiStr::kInserted, text);
  if (text.empty()) return platform::TitleWrite::kWritten;
  const platform::TitleWrite result = FWindows.SetSplicedWindowTextIf(wnd, caption, caption, text, {});
  // Not written: the window shows caption, or a title of its own that the next look reads.
  if (result != platform::TitleWrite::kWritten) FSegments.SetItem(TLiStr::kInserted, {});
  return result;
}

void TAdtitle::Restore(platform::WindowHandle wnd) {
  const TLiStr segments = FSegments;
  const std::string& prefix = segments.GetItem(TLiStr::kPrefix);
  const std::string& inserted = segments.GetItem(TLiStr::kInserted);
  const std::string joined = segments.Join();
  FSegments.Clear();
  if (wnd == platform::kNoWindow || inserted.empty()) return;

  for (int attempt = 1;; ++attempt) {
    if (attempt > 1) FClock.Sleep(kRetryPauseMs);
    const std::string caption = GetCaption(wnd);
    // A title grown past the read bound is not looked into here.
    const bool readable = caption.size() <= kMaxTitleBytes || caption == joined;
    // Everything from the inserted text on goes, the window's own suffix included.
    std::size_t end = std::string::npos;
    if (readable) {
      end = prefix.size();
      if (!OccursAt(caption, end, inserted)) end = caption.find(inserted, PrefixBound(prefix, caption));
    }
    // Without our text in the caption shown, the window system still takes it out of anywhere else it
    // may be (a second title property the window did not rewrite), once.
    const bool shown = end != std::string::npos;
    const platform::TitleWrite result =
        FWindows.SetWindowTextIf(wnd, caption, shown ? caption.substr(0, end) : caption);
    // A window that keeps its title in one place may still hold the text behind a title grown past the
    // bound: it is looked at once more at the end.
    if (!readable) FLeftBehind[wnd] = segments;
    // A title the window set after our look is its own: it is looked at again, never overwritten.
    if (!shown || result != platform::TitleWrite::kChanged) return;
    if (attempt >= kAttempts) {
      FLeftBehind[wnd] = segments;
      return;
    }
  }
}

}  // namespace tavrel::caption
