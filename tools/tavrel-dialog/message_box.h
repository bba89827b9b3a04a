#pragma once
// The message box and the error box.
#include <cstdint>
#include <optional>
#include <string>

namespace tavrel::dialog {

// Shows a message box styled by the MB_ flags; the code of the button that closed it, or nothing when
// the flags name no known button set. title and text are UTF-8.
std::optional<int> RunMessageBox(const std::string& title, const std::string& text, std::uint32_t flags);

// Shows an error dialog with one OK button and returns when it is closed.
void RunErrorBox(const std::string& title, const std::string& text);

}  // namespace tavrel::dialog
