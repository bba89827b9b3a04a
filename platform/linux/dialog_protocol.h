#pragma once
// How Tavrel hands the texts of a dialog to tavrel-dialog: on its standard input, each text followed
// by a NUL byte, in the order the dialog kind names them (message and error: title, text; input:
// title, prompt, default). A pipe carries any length; the command line would stop at the kernel's
// limit for one argument.
//
// A NUL ends a text, as it ends every string of the script engine. A text longer than
// kMaxDialogTextBytes is cut there and ends with kDialogTextCutMark, so that the cut shows.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::platform {

inline constexpr std::size_t kMaxDialogTextBytes = std::size_t{1} << 20;
inline constexpr std::string_view kDialogTextCutMark = " [...]";

// The text as a dialog shows it: up to its first NUL, cut and marked past the limit.
inline std::string DialogText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (text.size() <= kMaxDialogTextBytes) return std::string(text);
  std::string shown(text.substr(0, kMaxDialogTextBytes));
  shown += kDialogTextCutMark;
  return shown;
}

inline std::string EncodeDialogTexts(const std::vector<std::string>& texts) {
  std::string stream;
  for (const std::string& text : texts) {
    stream += DialogText(text);
    stream += '\0';
  }
  return stream;
}

// Takes the stream in pieces as it arrives and keeps at most `count` texts of at most the limit (plus
// the mark) each, whatever length the stream has; a last text without its NUL counts.
class DialogTextDecoder {
 public:
  explicit DialogTextDecoder(std::size_t count) : count_(count) {}

  void Feed(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t nul = bytes.find('\0');
      Append(bytes.substr(0, nul));
      if (nul == std::string_view::npos) return;
      EndText();
      bytes.remove_prefix(nul + 1);
    }
  }

  // The texts; missing ones are empty.
  std::vector<std::string> Finish() {
    if (!current_.empty() || cut_) EndText();
    texts_.resize(count_);
    return std::move(texts_);
  }

 private:
  void Append(std::string_view piece) {
    if (texts_.size() >= count_) return;
    const std::size_t room = kMaxDialogTextBytes - current_.size();
    if (piece.size() > room) cut_ = true;
    current_.append(piece.substr(0, room));
  }
  void EndText() {
    if (texts_.size() < count_) {
      if (cut_) current_ += kDialogTextCutMark;
      texts_.push_back(std::move(current_));
    }
    current_.clear();
    cut_ = false;
  }

  std::size_t count_;
  std::vector<std::string> texts_;
  std::string current_;
  bool cut_ = false;
};

}  // namespace tavrel::platform
