#include "tools/tavrel-dialog/dialog_options.h"

#include <charconv>
#include <string_view>

namespace tavrel::dialog {

const char kUsage[] =
    "Usage:\n"
    "  tavrel-dialog message [--title=TITLE] [--flags=N] [--] TEXT\n"
    "  tavrel-dialog input [--title=TITLE] [--prompt=PROMPT] [--default=TEXT]\n"
    "  tavrel-dialog error [--title=TITLE] [--] TEXT\n"
    "  tavrel-dialog --help\n"
    "\n"
    "Shows one modal dialog, centred on the screen, and reports the answer.\n"
    "Options also take their value as the next argument (--title TITLE). Texts are bytes in the\n"
    "locale's code page (UTF-8 unless the locale's codeset is Shift_JIS/CP932); bytes that do not\n"
    "decode are shown as replacement characters.\n"
    "\n"
    "message  A message box styled by N, the Windows MB_ flags (decimal, or hexadecimal after 0x):\n"
    "           buttons  0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No,\n"
    "                    5 Retry/Cancel, 6 Cancel/Try Again/Continue\n"
    "           icon     0x10 error, 0x20 question, 0x30 warning, 0x40 information\n"
    "           default  0x000 first, 0x100 second, 0x200 third button\n"
    "         Other bits (modality, topmost) are accepted and ignored: every box stays above other\n"
    "         windows, since no window of the caller is there to own it.\n"
    "         Prints the code of the button that closed it: 1 OK, 2 Cancel, 3 Abort, 4 Retry,\n"
    "         5 Ignore, 6 Yes, 7 No, 10 Try Again, 11 Continue. Escape and the close button answer\n"
    "         Cancel where there is one and OK for a lone OK; Abort/Retry/Ignore and Yes/No cannot\n"
    "         be closed that way.\n"
    "input    An input box titled TITLE with the label PROMPT and an entry holding TEXT, selected,\n"
    "         that takes at most 255 characters. OK (or Return) prints the entry's text and a\n"
    "         newline; Cancel, Escape or closing prints nothing and exits with status 1.\n"
    "error    An error dialog titled TITLE showing TEXT; exits when it is closed.\n"
    "\n"
    "Exit status: 0 answered, 1 input cancelled, 2 usage error, 3 no display could be opened.\n";

namespace {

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
    error = "no dialog kind given";
    return std::nullopt;
  }
  const std::string& kind = args[0];
  if (kind == "--help" || kind == "-h") return options;
  if (kind == "message") {
    options.kind = DialogKind::Message;
  } else if (kind == "input") {
    options.kind = DialogKind::Input;
  } else if (kind == "error") {
    options.kind = DialogKind::Error;
  } else {
    error = "unknown dialog kind: " + kind;
    return std::nullopt;
  }

  std::vector<std::string> positional;
  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || !arg.starts_with("--")) {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "--help") {
      options.kind = DialogKind::Help;
      return options;
    }
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      error = "option --" + name + " needs a value";
      return std::nullopt;
    }
    if (name == "title") {
      options.title = value;
    } else if (name == "flags" && options.kind == DialogKind::Message) {
      const auto flags = ParseFlags(value);
      if (!flags) {
        error = "bad --flags value: " + value;
        return std::nullopt;
      }
      options.flags = *flags;
    } else if (name == "prompt" && options.kind == DialogKind::Input) {
      options.prompt = value;
    } else if (name == "default" && options.kind == DialogKind::Input) {
      options.default_text = value;
    } else {
      error = "unknown option --" + name + " for " + kind;
      return std::nullopt;
    }
  }
  if (options.kind == DialogKind::Input) {
    if (!positional.empty()) {
      error = "input takes no text argument";
      return std::nullopt;
    }
  } else if (positional.size() != 1) {
    error = kind + " takes exactly one TEXT argument";
    return std::nullopt;
  } else {
    options.text = positional[0];
  }
  return options;
}

}  // namespace tavrel::dialog
