// tavrel-dialog: shows one dialog for Tavrel and reports the answer on standard output and in the exit
// status (see its usage text).
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "messages/messages.h"
#include "platform/user_language.h"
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
  tavrel::messages::SetMessageLanguage(tavrel::platform::UserLanguage());
  using namespace tavrel::dialog;
  using tavrel::messages::FormatText;
  using tavrel::messages::MessageId;
  const std::string usage(tavrel::messages::MessageText(MessageId::DialogUsage));
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const std::optional<DialogOptions> options = ParseDialogOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "tavrel-dialog: %s\n%s", error.c_str(), usage.c_str());
    return kExitUsage;
  }
  if (options->kind == DialogKind::Help) {
    std::fputs(usage.c_str(), stdout);
    return kExitAnswered;
  }
  if (options->kind == DialogKind::Version) {
    PrintLine(FormatText(MessageId::ProgramVersion, {"tavrel-dialog", TAVREL_VERSION}));
    return kExitAnswered;
  }
  // All of standard input is taken before anything is shown, so the caller never waits on the user
  // while it writes.
  DialogOptions shown = *options;
  if (shown.texts_on_stdin && !ReadTextsFromStdin(shown)) {
    std::fprintf(stderr, "tavrel-dialog: %s\n", FormatText(MessageId::DialogCannotReadTexts).c_str());
    return kExitUsage;
  }

  // The texts must never be read as GTK options, so GTK sees no command line. Tavrel talks to X11,
  // and so do its dialogs.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    const std::string text = FormatText(MessageId::DialogNoDisplay, {display ? display : ""});
    std::fprintf(stderr, "tavrel-dialog: %s\n", text.c_str());
    return kExitNoDisplay;
  }
  g_set_prgname("tavrel-dialog");

  const std::string title = ToDisplayText(shown.title);
  switch (shown.kind) {
    case DialogKind::Message: {
      const std::optional<int> code = RunMessageBox(title, ToDisplayText(shown.text), shown.flags);
      if (!code) {
        const std::string button_set = std::to_string(shown.flags & 0xFu);
        std::fprintf(stderr, "tavrel-dialog: %s\n", FormatText(MessageId::DialogNoButtonSet, {button_set}).c_str());
        return kExitUsage;
      }
      PrintLine(std::to_string(*code));
      return kExitAnswered;
    }
    case DialogKind::Input: {
      const std::optional<std::string> text =
          RunInputBox(title, ToDisplayText(shown.prompt), ToDisplayText(shown.default_text));
      if (!text) return kExitCancelled;
      PrintLine(FromDisplayText(*text));
      return kExitAnswered;
    }
    case DialogKind::Error:
      RunErrorBox(title, ToDisplayText(shown.text));
      return kExitAnswered;
    case DialogKind::Help:
    case DialogKind::Version:
      break;
  }
  return kExitAnswered;
}
