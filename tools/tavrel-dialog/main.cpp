// tavrel-dialog: shows one dialog for Tavrel and reports the answer on standard output and in the exit
// status (see kUsage).
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/tavrel-dialog/dialog_options.h"
#include "tools/tavrel-dialog/display_text.h"
#include "tools/tavrel-dialog/input_box.h"
#include "tools/tavrel-dialog/message_box.h"

namespace {

constexpr int kExitAnswered = 0;
constexpr int kExitCancelled = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoDisplay = 3;

void PrintLine(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavrel::dialog;
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const std::optional<DialogOptions> options = ParseDialogOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "tavrel-dialog: %s\n%s", error.c_str(), kUsage);
    return kExitUsage;
  }
  if (options->kind == DialogKind::Help) {
    std::fputs(kUsage, stdout);
    return kExitAnswered;
  }

  // The texts must never be read as GTK options, so GTK sees no command line. Tavrel talks to X11,
  // and so do its dialogs.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "tavrel-dialog: cannot open display '%s'\n", g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "");
    return kExitNoDisplay;
  }
  g_set_prgname("tavrel-dialog");

  const std::string title = ToDisplayText(options->title);
  switch (options->kind) {
    case DialogKind::Message: {
      const std::optional<int> code = RunMessageBox(title, ToDisplayText(options->text), options->flags);
      if (!code) {
        std::fprintf(stderr, "tavrel-dialog: no button set %u\n", options->flags & 0xFu);
        return kExitUsage;
      }
      PrintLine(std::to_string(*code));
      return kExitAnswered;
    }
    case DialogKind::Input: {
      const std::optional<std::string> text =
          RunInputBox(title, ToDisplayText(options->prompt), ToDisplayText(options->default_text));
      if (!text) return kExitCancelled;
      PrintLine(FromDisplayText(*text));
      return kExitAnswered;
    }
    case DialogKind::Error:
      RunErrorBox(title, ToDisplayText(options->text));
      return kExitAnswered;
    case DialogKind::Help:
      break;
  }
  return kExitAnswered;
}
