#pragma once
// The input box: a prompt, one entry, OK and キャンセル.
#include <optional>
#include <string>

namespace tavrel::dialog {

// The entry's text (UTF-8) when confirmed with OK; nothing when cancelled or closed.
std::optional<std::string> RunInputBox(const std::string& title, const std::string& prompt,
                                       const std::string& default_text);

}  // namespace tavrel::dialog
