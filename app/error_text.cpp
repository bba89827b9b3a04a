#include "app/error_text.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <optional>
#include <vector>

#include "app/whole_number.h"
#include "messages/messages.h"
#include "platform/error_box.h"
#include "script/error_place.h"

namespace tavrel {
namespace {

constexpr std::size_t kTabWidth = 8;
constexpr std::string_view kCut = "\xE2\x80\xA6";          // …
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One character of a shown line: the bytes it starts at, what is printed for it, the columns it takes
// on a terminal, and what stands under it in the caret's line (blanks, or the tab itself).
struct Cell {
  std::size_t offset;
  std::string shown;
  std::size_t width;
  bool tab;
};

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

struct CodeRange {
  char32_t first;
  char32_t last;
};

// Characters a terminal draws in no column of their own: combining marks, variation selectors and
// the zero-width format characters.
constexpr CodeRange kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},   {0x05C4, 0x05C5},
    {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC},   {0x06DF, 0x06E4},
    {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0900, 0x0902}, {0x093A, 0x093A}, {0x093C, 0x093C},   {0x0941, 0x0948},
    {0x094D, 0x094D}, {0x0951, 0x0957}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF},   {0x302A, 0x302F},
    {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

// East Asian wide and fullwidth characters, which take two columns.
constexpr CodeRange kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x3029},   {0x3030, 0x303E},   {0x3041, 0x3096},   {0x309B, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t N>
bool InRanges(const CodeRange (&ranges)[N], char32_t c) {
  const auto* it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                    [](char32_t v, const CodeRange& r) { return v < r.first; });
  return it != std::begin(ranges) && c <= std::prev(it)->last;
}

// The columns a terminal gives the valid UTF-8 sequence of n bytes at text[at].
std::size_t Utf8Width(std::string_view text, std::size_t at, std::size_t n) {
  const auto lead = static_cast<unsigned char>(text[at]);
  char32_t c = n == 1 ? lead : n == 2 ? (lead & 0x1Fu) : n == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
  for (std::size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
  if (InRanges(kZeroWidth, c)) return 0;
  return InRanges(kWide, c) ? 2 : 1;
}

// The line as cells (a tab: up to the next tab stop). Control bytes, and in UTF-8 bytes that start no
// valid character, become U+FFFD (a question mark in other code pages, which cannot show it), one
// column each. A double-byte character of the other code pages takes two columns, as their fonts draw it.
std::vector<Cell> CellsOf(std::string_view line, platform::CodePage code_page) {
  std::vector<Cell> cells;
  const bool utf8 = code_page == platform::CodePage::Utf8;
  for (std::size_t at = 0; at < line.size();) {
    const auto c = static_cast<unsigned char>(line[at]);
    const std::string_view bad = utf8 ? kReplacement : "?";
    if (c == '\t') {
      cells.push_back({at, "\t", 1, true});
      ++at;
      continue;
    }
    if (IsControl(c)) {
      cells.push_back({at, std::string(bad), 1, false});
      ++at;
      continue;
    }
    std::size_t n = utf8 ? korvo::Utf8CharLength(line, at) : platform::CharLength(code_page, c);
    if (n == 0 || at + n > line.size()) {
      cells.push_back({at, std::string(bad), 1, false});
      ++at;
      continue;
    }
    cells.push_back({at, std::string(line.substr(at, n)), utf8 ? Utf8Width(line, at, n) : n, false});
    at += n;
  }
  return cells;
}

std::size_t Advance(const Cell& cell, std::size_t column) {
  return cell.tab ? (column / kTabWidth + 1) * kTabWidth : column + cell.width;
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
      back += cells[first].tab ? kTabWidth : cells[first].width;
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
