#pragma once
// The message box of the system and an input box built in code. Texts are ANSI bytes, as the script
// engine holds them.
#include "platform/dialogs.h"

namespace tavrel::platform {

class Win32Dialogs : public Dialogs {
 public:
  // MessageBoxA owned by the active window of the calling thread (none when there is none).
  std::int32_t MessageBox(const std::string& text, const std::string& caption, std::int32_t flags) override;
  // A modal dialog centred on its monitor's work area: caption, the prompt as label, an edit box holding the
  // default text fully selected and taking at most 255 characters, OK (default) and Cancel. It is laid out
  // in the system's message font at the window's DPI (again when that changes); a long prompt wraps.
  std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& default_text) override;
};

}  // namespace tavrel::platform
