#pragma once
// The message of an error that ends the program: always printed to standard error, and shown in an
// error dialog titled with the program's name when one can be shown.
#include <string>

namespace tavrel::platform {

// printed: what goes to standard error, line feeds included; empty prints "PROGRAM: MESSAGE".
void ShowErrorBox(const std::string& program_name, const std::string& message, const std::string& printed = {});

// The dialog alone, each backend's own; returns once it is closed or could not be shown.
void ShowErrorDialog(const std::string& program_name, const std::string& message);

}  // namespace tavrel::platform
