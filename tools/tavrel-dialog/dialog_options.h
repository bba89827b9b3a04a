#pragma once
// The command line of tavrel-dialog: one dialog kind, its options and its text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::dialog {

enum class DialogKind { Message, Input, Error, Help, Version };

struct DialogOptions {
  DialogKind kind = DialogKind::Help;
  std::string title;
  std::string text;             // message and error: the body
  std::string prompt;           // input: the label above the entry
  std::string default_text;     // input: the entry's initial text
  std::uint32_t flags = 0;      // message: the MB_ style bits
  bool texts_on_stdin = false;  // the texts come on standard input instead (ReadTextsFromStdin)
};

// Reads the texts of a --texts-on-stdin dialog from standard input to its end, each followed by a NUL
// (message and error: title, text; input: title, prompt, default). Keeps at most the dialog text limit
// of each, whatever arrives. False when standard input cannot be read.
bool ReadTextsFromStdin(DialogOptions& options);

// Parses argv after the program name. Returns nothing and sets error on a usage error.
std::optional<DialogOptions> ParseDialogOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace tavrel::dialog
