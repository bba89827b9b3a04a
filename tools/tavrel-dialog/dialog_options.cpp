/*
 * Turns tavrel-dialog's argument list into DialogOptions and, for --texts-on-stdin, fills the
 * texts from standard input. ParseDialogOptions takes the dialog kind from the first argument and
 * reads the options that kind allows. It then checks where the texts came from and passes every
 * text through platform::DialogText. ReadTextsFromStdin fills the same fields after a parse that
 * set texts_on_stdin, which the parse only accepts with all of them empty.
 */
#include "tools/tavrel-dialog/dialog_options.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "messages/messages.h"
#include "platform/linux/dialog_protocol.h"

namespace tavrel::dialog {

namespace {

using messages::FormatText;
using messages::MessageId;

// Accepts decimal, optionally negative, or hex with 0x or 0X and no sign. from_chars must use the
// whole rest, and the value must fit 32 bits. "-1" gives 0xFFFFFFFF and "-0" gives 0, while "0x",
// "+5" and "0x-5" are rejected.
std::optional<std::uint32_t> ParseFlags(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  bool negative = false;
  if (base == 10 && text.starts_with('-')) {
    negative = true;
    text.remove_prefix(1);
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value > 0xFFFFFFFFull) {
    return std::nullopt;
  }
  // Negative values wrap as the 32-bit style word they stand for.
  return static_cast<std::uint32_t>(negative ? (0x100000000ull - value) & 0xFFFFFFFFull : value);
}

}  // namespace

std::optional<DialogOptions> ParseDialogOptions(const std::vector<std::string>& args, std::string& error) {
  DialogOptions options;
  if (args.empty()) {
    error = FormatText(MessageId::DialogNoKind);
    return std::nullopt;
  }
  const std::string& kind = args[0];
  if (kind == "--help" || kind == "-h") return options;
  if (kind == "--version") {
    options.kind = DialogKind::Version;
    return options;
  }
  if (kind == "message") {
    options.kind = DialogKind::Message;
  } else if (kind == "input") {
    options.kind = DialogKind::Input;
  } else if (kind == "error") {
    options.kind = DialogKind::Error;
  } else {
    error = FormatText(MessageId::DialogUnknownKind, {kind});
    return std::nullopt;
  }

  std::vector<std::string> positional;
  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Anything not starting with --, including a single-dash word such as -x, is text; after a
    // bare -- every argument is text.
    if (options_ended || !arg.starts_with("--")) {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // Returns at once, so later arguments, even malformed ones, are never checked.
    if (arg == "--help" || arg == "--version") {
      options.kind = arg == "--help" ? DialogKind::Help : DialogKind::Version;
      return options;
    }
    if (arg == "--texts-on-stdin") {
      options.texts_on_stdin = true;
      continue;
    }
    const std::size_t eq = arg.find('=');
    // For --title=Hi the name is title and the value Hi. Without = the next argument is the value,
    // so --title -x sets the title to -x.
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      error = FormatText(MessageId::DialogOptionNeedsValue, {name});
      return std::nullopt;
    }
    if (name == "title") {
      options.title = value;
    } else if (name == "flags" && options.kind == DialogKind::Message) {
      const auto flags = ParseFlags(value);
      if (!flags) {
        error = FormatText(MessageId::DialogBadFlags, {value});
        return std::nullopt;
      }
      options.flags = *flags;
    } else if (name == "prompt" && options.kind == DialogKind::Input) {
      options.prompt = value;
    } else if (name == "default" && options.kind == DialogKind::Input) {
      options.default_text = value;
    } else {
      error = FormatText(MessageId::DialogUnknownOption, {name, kind});
      return std::nullopt;
    }
  }
  // Stdin texts exclude every other text source. Input takes its texts only from options. Message
  // and error need exactly one positional text as the body.
  if (options.texts_on_stdin) {
    if (!positional.empty() || !options.title.empty() || !options.prompt.empty() || !options.default_text.empty()) {
      error = FormatText(MessageId::DialogTextsOnStdinOnly);
      return std::nullopt;
    }
  } else if (options.kind == DialogKind::Input) {
    if (!positional.empty()) {
      error = FormatText(MessageId::DialogInputTakesNoText);
      return std::nullopt;
    }
  } else if (positional.size() != 1) {
    error = FormatText(MessageId::DialogNeedsOneText, {kind});
    return std::nullopt;
  } else {
    options.text = platform::DialogText(positional[0]);
  }
  options.title = platform::DialogText(options.title);
  options.prompt = platform::DialogText(options.prompt);
  options.default_text = platform::DialogText(options.default_text);
  return options;
}

bool ReadTextsFromStdin(DialogOptions& options) {
  const bool input = options.kind == DialogKind::Input;
  // Expects 3 texts for input and 2 otherwise, in the order the fields are filled below.
  platform::DialogTextDecoder decoder(input ? 3 : 2);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A read interrupted by a signal is retried; any other error returns false with options
      // untouched.
      if (errno == EINTR) continue;
      return false;
    }
    decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  std::vector<std::string> texts = decoder.Finish();
  options.title = std::move(texts[0]);
  if (input) {
    options.prompt = std::move(texts[1]);
    options.default_text = std::move(texts[2]);
  } else {
    options.text = std::move(texts[1]);
  }
  return true;
}

}  // namespace tavrel::dialog
