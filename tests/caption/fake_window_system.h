#pragma once
// In-memory windows for the overlay's logic tests: titles, visibility, the foreground, and hooks that
// let a window change its own title (or vanish) while the overlay works on it.
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/window_system.h"
#include "tests/support/fake_clock.h"

namespace tavrel::caption::testing {

class FakeWindowSystem : public platform::WindowSystem {
 public:
  struct Write {
    platform::WindowHandle wnd;
    std::string title;
    bool operator==(const Write&) const = default;
    friend void PrintTo(const Write& w, std::ostream* os) { *os << "{" << w.wnd << ", \"" << w.title << "\"}"; }
  };

  platform::WindowHandle AddWindow(std::string title) {
    const platform::WindowHandle wnd = next_++;
    windows_[wnd] = Window{std::move(title), true};
    return wnd;
  }
  void Destroy(platform::WindowHandle wnd) { windows_.erase(wnd); }
  void SetVisible(platform::WindowHandle wnd, bool visible) { windows_.at(wnd).visible = visible; }
  void SetForeground(platform::WindowHandle wnd) { foreground_ = wnd; }
  // The window changing its own title.
  void Rename(platform::WindowHandle wnd, std::string title) { windows_.at(wnd).title = std::move(title); }
  bool Exists(platform::WindowHandle wnd) const { return windows_.count(wnd) != 0; }
  std::string Title(platform::WindowHandle wnd) const { return windows_.at(wnd).title; }

  // Runs right after each title read; the argument is the window that was read.
  std::function<void(platform::WindowHandle)> after_read;
  // Runs right before each title write, after the overlay's last look: the window retitling itself
  // between the read a title was computed from and the write.
  std::function<void(platform::WindowHandle)> before_write;
  // Makes every write refuse the title, as a window that cannot take its record does.
  bool refuse_writes = false;
  // Makes every operation fail as a lost connection would.
  bool broken = false;

  int reads = 0;
  // Writes not made because the window no longer showed the caption they were computed from.
  int changed_under_write = 0;
  std::vector<Write> writes;
  // Beside each write, the text the overlay said it inserted (empty for a title without it).
  std::vector<std::string> inserted;

  platform::WindowHandle GetForegroundWindow() override {
    Check();
    return foreground_;
  }
  bool IsWindowVisible(platform::WindowHandle wnd) override {
    Check();
    const auto it = windows_.find(wnd);
    return it != windows_.end() && it->second.visible;
  }
  std::string GetWindowText(platform::WindowHandle wnd) override {
    Check();
    ++reads;
    const auto it = windows_.find(wnd);
    std::string title = it == windows_.end() ? std::string() : it->second.title;
    if (after_read) after_read(wnd);
    return title;
  }
  // The plain writes, as a backend without a compare-and-write makes them: whatever the window set
  // meanwhile is overwritten.
  void SetWindowText(platform::WindowHandle wnd, std::string_view text) override {
    Check();
    if (before_write) before_write(wnd);
    Store(wnd, text, {});
  }
  void SetSplicedWindowText(platform::WindowHandle wnd, std::string_view prefix, std::string_view inserted_text,
                            std::string_view suffix) override {
    Check();
    if (before_write) before_write(wnd);
    Store(wnd, std::string(prefix).append(inserted_text).append(suffix), inserted_text);
  }
  platform::TitleWrite SetWindowTextIf(platform::WindowHandle wnd, std::string_view expected,
                                       std::string_view text) override {
    const platform::TitleWrite result = Compare(wnd, expected);
    // A title that is the caption itself takes nothing out of a title kept in one place.
    if (result == platform::TitleWrite::kWritten && text != expected) Store(wnd, text, {});
    return result;
  }
  platform::TitleWrite SetSplicedWindowTextIf(platform::WindowHandle wnd, std::string_view expected,
                                              std::string_view prefix, std::string_view inserted_text,
                                              std::string_view suffix) override {
    const platform::TitleWrite result = Compare(wnd, expected);
    if (result == platform::TitleWrite::kWritten)
      Store(wnd, std::string(prefix).append(inserted_text).append(suffix), inserted_text);
    return result;
  }

 private:
  struct Window {
    std::string title;
    bool visible;
  };
  void Check() const {
    if (broken) throw platform::PlatformError("connection lost");
  }
  // The comparison of a compare-and-write, after the window had its chance to retitle itself.
  platform::TitleWrite Compare(platform::WindowHandle wnd, std::string_view expected) {
    Check();
    if (before_write) before_write(wnd);
    const auto it = windows_.find(wnd);
    if (it == windows_.end() || refuse_writes) return platform::TitleWrite::kGone;
    if (it->second.title != expected) {
      ++changed_under_write;
      return platform::TitleWrite::kChanged;
    }
    return platform::TitleWrite::kWritten;
  }
  void Store(platform::WindowHandle wnd, std::string_view text, std::string_view inserted_text) {
    writes.push_back({wnd, std::string(text)});
    inserted.emplace_back(inserted_text);
    const auto it = windows_.find(wnd);
    if (it != windows_.end()) it->second.title.assign(text);
  }

  std::map<platform::WindowHandle, Window> windows_;
  platform::WindowHandle next_ = 0x400001;
  platform::WindowHandle foreground_ = platform::kNoWindow;
};

using tavrel::testing::FakeClock;

}  // namespace tavrel::caption::testing
