#pragma once
// Modal dialogs: message box and input box. Texts are UTF-8 bytes.
#include <cstdint>
#include <string>

namespace tavrel::platform {

// A stop request (platform/stop_signals.h) closes an open dialog; it then answers as a failure does.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // flags are the Windows MB_ style values; returns 1..7 (IDOK..IDNO), 0 when no box can be shown.
  virtual std::int32_t MessageBox(const std::string& text, const std::string& caption, std::int32_t flags) = 0;
  // Returns the entered text on OK, default_text on cancel, close or failure.
  virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                               const std::string& default_text) = 0;
};

}  // namespace tavrel::platform
