#pragma once
// Between the caller's code-page bytes and the UTF-8 that GTK shows.
#include <string>

namespace tavrel::dialog {

// Shown form of bytes from the command line: decoded from Shift_JIS when the locale says so, else
// taken as UTF-8; whatever does not decode becomes replacement characters.
std::string ToDisplayText(const std::string& bytes);

// The bytes to hand back for text the user entered (UTF-8 from GTK).
std::string FromDisplayText(const std::string& utf8);

}  // namespace tavrel::dialog
