#include "app/error_text.h"

#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "app/whole_number.h"
#include "messages/messages.h"
#include "platform/error_box.h"

namespace tavrel {
namespace {

constexpr std::size_t kTabWidth = 8;
constexpr std::string_view kCut = "\xE2\x80\xA6";          // …
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One character of a shown line: the bytes it starts at, what is printed for it, and what stands under
// it in the caret's line (blanks, or the tab itself).
struct Cell {
  std::size_t offset;
  std::string shown;
  bool tab;
};

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The length of the valid UTF-8 sequence at text[at], 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t n = platform::CharLength(platform::CodePage::Utf8, lead);
  if (n == 1) return lead < 0x80 ? 1 : 0;
  if (at + n > text.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  const auto second = static_cast<unsigned char>(text[at + 1]);
  // Overlong forms, surrogates and values past U+10FFFF.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return n;
}

// The line as cells of one column each (a tab: up to the next tab stop). Control bytes, and in UTF-8
// bytes that start no valid character, become U+FFFD (a question mark in other code pages, which
// cannot show it).
std::vector<Cell> CellsOf(std::string_view line, platform::CodePage code_page) {
  std::vector<Cell> cells;
  for (std::size_t at = 0; at < line.size();) {
    const auto c = static_cast<unsigned char>(line[at]);
    const std::string_view bad = code_page == platform::CodePage::Utf8 ? kReplacement : "?";
    if (c == '\t') {
      cells.push_back({at, "\t", true});
      ++at;
      continue;
    }
    if (IsControl(c)) {
      cells.push_back({at, std::string(bad), false});
      ++at;
      continue;
    }
    std::size_t n = code_page == platform::CodePage::Utf8 ? Utf8Length(line, at) : platform::CharLength(code_page, c);
    if (n == 0 || at + n > line.size()) {
      cells.push_back({at, std::string(bad), false});
      ++at;
      continue;
    }
    cells.push_back({at, std::string(line.substr(at, n)), false});
    at += n;
  }
  return cells;
}

std::size_t Advance(const Cell& cell, std::size_t column) {
  return cell.tab ? (column / kTabWidth + 1) * kTabWidth : column + 1;
}

// The line and the caret's line under it, cut to columns around the byte at offset.
std::pair<std::string, std::string> LineWithCaret(std::string_view line, std::size_t offset,
                                                  platform::CodePage code_page, std::size_t columns) {
  const std::vector<Cell> cells = CellsOf(line, code_page);
  std::size_t caret = cells.size();  // past the last character: the place is the end of the line
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].offset <= offset) caret = i;
  }
  if (offset >= line.size()) caret = cells.size();
  columns = std::max<std::size_t>(columns, 20);

  std::size_t width = 0;
  for (const Cell& cell : cells) width = Advance(cell, width);
  std::size_t first = 0;
  if (width + 1 > columns) {
    // Start about a third of the width before the place, so that what leads to it shows.
    std::size_t back = 0;
    first = caret;
    while (first > 0 && back < columns / 3) {
      --first;
      back += cells[first].tab ? kTabWidth : 1;
    }
  }
  std::string shown;
  std::string under;
  std::size_t column = 0;
  if (first > 0) {
    shown += kCut;
    under += ' ';
    column = 1;
  }
  std::size_t i = first;
  for (; i < cells.size(); ++i) {
    const std::size_t next = Advance(cells[i], column);
    // One column stays free, for the cut mark or for a caret past the end of the line.
    if (next + 1 > columns) break;
    shown += cells[i].shown;
    if (i < caret) under += cells[i].tab ? "\t" : std::string(next - column, ' ');
    column = next;
  }
  if (i < cells.size()) shown += kCut;
  under += '^';
  return {shown, under};
}

std::string LineColumn(const korvo::TTextPlace& place) {
  return std::to_string(place.Line) + ":" + std::to_string(place.Column);
}

}  // namespace

std::string ErrorText(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    return std::string(messages::MessageText(messages::MessageId::OutOfMemory));
  }
  return error.what();
}

EScriptFailure::EScriptFailure(const korvo::EKorvoBase& error, std::string script_name, const korvo::TStrings& source,
                               platform::CodePage code_page)
    : std::runtime_error(error.what()),
      script_name_(std::move(script_name)),
      place_(error.Place()),
      code_page_(code_page) {
  const std::uint32_t line = place_.InSource.Line;
  if (line >= 1 && line <= source.size()) source_line_ = source[line - 1];
}

std::string PrintedErrorText(const std::exception& error, std::string_view program_name, std::size_t columns) {
  const auto* failure = dynamic_cast<const EScriptFailure*>(&error);
  if (failure == nullptr) return std::string(program_name) + ": " + ErrorText(error) + "\n";
  const korvo::TScriptPlace& place = failure->Place();
  std::string text = failure->ScriptName();
  if (place.InSource.Known()) text += ":" + LineColumn(place.InSource);
  text += ": ";
  if (place.InRunText.Known()) {
    text += messages::FormatText(messages::MessageId::ScriptRunTextPlace, {LineColumn(place.InRunText)}) + ": ";
  }
  text += ErrorText(error);
  text += '\n';
  if (place.InSource.Known()) {
    const auto [shown, under] =
        LineWithCaret(failure->SourceLine(), place.InSource.Offset, failure->ScriptCodePage(), columns);
    text += shown + "\n" + under + "\n";
  }
  return text;
}

std::string ShownErrorText(const std::exception& error) {
  std::string text = ErrorText(error);
  const auto* failure = dynamic_cast<const EScriptFailure*>(&error);
  if (failure == nullptr || !failure->Place().InSource.Known()) return text;
  const korvo::TTextPlace& place = failure->Place().InSource;
  // The line as the caret line shows it, without the caret, tabs as blanks: a dialog has no tab stops.
  std::string line =
      LineWithCaret(failure->SourceLine(), place.Offset, failure->ScriptCodePage(), kDefaultColumns).first;
  for (char& c : line) {
    if (c == '\t') c = ' ';
  }
  text += "\n";
  text += messages::FormatText(messages::MessageId::ScriptLinePlace,
                               {failure->ScriptName(), std::to_string(place.Line), line});
  return text;
}

std::size_t TerminalColumns() {
  const char* columns = std::getenv("COLUMNS");
  if (columns == nullptr) return kDefaultColumns;
  const std::optional<std::int64_t> number = ParseInt64(columns);
  return number && *number > 0 ? static_cast<std::size_t>(*number) : kDefaultColumns;
}

void ShowEndingError(const std::string& program_name, const std::exception& error) {
  platform::ShowErrorBox(program_name, ShownErrorText(error), PrintedErrorText(error, program_name, TerminalColumns()));
}

}  // namespace tavrel
