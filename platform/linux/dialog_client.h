#pragma once
// Dialogs shown by the tavrel-dialog companion program: Tavrel starts it, waits for it (the dialogs
// are modal) and reads its answer from a pipe, so Tavrel itself links no GUI toolkit.
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace tavrel::platform {

class DialogClient final : public Dialogs {
 public:
  // Uses tavrel-dialog from the running executable's folder, else from PATH.
  DialogClient();
  // Uses the companion at companion_path ("" or a missing file: no dialog can be shown).
  explicit DialogClient(std::string companion_path);

  // 1..7 (the button's code), 0 when no box can be shown (no display, no companion, bad flags).
  std::int32_t MessageBox(const std::string& text, const std::string& caption, std::int32_t flags) override;
  // The entered text on OK; default_text on cancel, close or when no box can be shown.
  std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& default_text) override;
  // Shows an error dialog and returns once it is closed; false when none could be shown.
  bool ShowError(const std::string& title, const std::string& message);

  // Where the companion is looked for by the default constructor; "" when it is nowhere.
  static std::string FindCompanion();
  const std::string& companion_path() const { return companion_; }

 private:
  struct Reply {
    int exit_status;
    std::string output;
  };
  // Runs the companion with args, hands it texts on its standard input and waits for it; nothing
  // when it could not be run at all.
  std::optional<Reply> Run(const std::vector<std::string>& args, const std::vector<std::string>& texts) const;

  std::string companion_;
};

}  // namespace tavrel::platform
