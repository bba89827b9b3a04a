#pragma once
// The X11 desktop under a Wayland compositor other than sway: XWayland's windows are served as on X11,
// and opening says once, on standard error, that native Wayland windows cannot be reached there. Without
// an X server at all, opening fails with a message that says why.
#include <memory>
#include <string>

#include "platform/linux/x11_desktop.h"
#include "platform/services.h"

namespace tavrel::platform {

class XWaylandDesktop final : public Desktop {
 public:
  // x11: the X11 desktop; has_x: whether the session names an X server at all. desktop_name: the
  // compositor's name from XDG_CURRENT_DESKTOP, or empty.
  XWaylandDesktop(std::unique_ptr<X11Desktop> x11, bool has_x, std::string desktop_name);

  void Open() override;
  void RepairTitles() override { x11_->RepairTitles(); }
  WindowHandle GetForegroundWindow() override { return x11_->GetForegroundWindow(); }
  bool IsWindowVisible(WindowHandle wnd) override { return x11_->IsWindowVisible(wnd); }
  std::string GetWindowText(WindowHandle wnd) override { return x11_->GetWindowText(wnd); }
  void SetWindowText(WindowHandle wnd, std::string_view text) override { x11_->SetWindowText(wnd, text); }
  void SetSplicedWindowText(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                            std::string_view suffix) override {
    x11_->SetSplicedWindowText(wnd, prefix, inserted, suffix);
  }
  TitleWrite SetWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view text) override {
    return x11_->SetWindowTextIf(wnd, expected, text);
  }
  TitleWrite SetSplicedWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view prefix,
                                    std::string_view inserted, std::string_view suffix) override {
    return x11_->SetSplicedWindowTextIf(wnd, expected, prefix, inserted, suffix);
  }
  void ProcessMessages() override { x11_->ProcessMessages(); }

 private:
  std::unique_ptr<X11Desktop> x11_;
  bool has_x_;
  std::string desktop_name_;
  bool told_ = false;
};

}  // namespace tavrel::platform
