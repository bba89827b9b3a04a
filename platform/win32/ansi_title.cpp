/*
 * Builds and recombines the title pairs of the header: FromWide converts one character at a time
 * so that each byte offset where a character begins records its UTF-16 offset, and FromBytes marks
 * only the two ends. Prefix, Suffix and Rewritten measure how far a new byte text agrees with this
 * title and move back to a character boundary. They keep that part's UTF-16 through Slice, read
 * the rest from its bytes, and join the pieces with Append. units_ stays one entry longer than
 * bytes_.
 */
#include "platform/win32/ansi_title.h"

#include <algorithm>

#include "platform/win32/wide_text.h"

namespace tavrel::platform {
namespace {

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

AnsiTitle AnsiTitle::FromWide(std::wstring_view wide, unsigned int code_page) {
  AnsiTitle title;
  title.wide_.assign(wide);
  std::string whole = WideToBytes(wide, code_page);
  const bool pairs = std::any_of(wide.begin(), wide.end(), IsHighSurrogate);
  // Each unit gave exactly one byte and no surrogate pair is present, so offset i maps to unit i.
  if (!pairs && whole.size() == wide.size()) {
    // One byte for every unit: every offset is a boundary in both.
    title.bytes_ = std::move(whole);
    title.units_.resize(wide.size() + 1);
    for (std::size_t i = 0; i < title.units_.size(); ++i) title.units_[i] = static_cast<std::uint32_t>(i);
    return title;
  }
  title.bytes_.reserve(whole.size());
  title.units_.reserve(whole.size() + 1);
  for (std::size_t i = 0; i < wide.size();) {
    const std::size_t length = IsHighSurrogate(wide[i]) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1]) ? 2 : 1;
    std::string piece = WideToBytes(wide.substr(i, length), code_page);
    // No character converts to nothing; should one, it still needs a byte to own its units.
    if (piece.empty()) piece = "?";
    title.bytes_.append(piece);
    // A piece of n bytes leaves n-1 inside marks, then the boundary after the character: a
    // two-byte character starting at unit 3 gives kInside, then 4.
    title.units_.insert(title.units_.end(), piece.size() - 1, kInside);
    i += length;
    title.units_.push_back(static_cast<std::uint32_t>(i));
  }
  return title;
}

AnsiTitle AnsiTitle::FromBytes(std::string_view bytes, unsigned int code_page) {
  AnsiTitle title;
  title.bytes_.assign(bytes);
  title.wide_ = BytesToWide(bytes, code_page);
  if (!bytes.empty()) {
    title.units_.assign(bytes.size() + 1, kInside);
    title.units_.front() = 0;
    // The inner offsets stay kInside, so a later cut can only fall at the ends of the given bytes.
    title.units_.back() = static_cast<std::uint32_t>(title.wide_.size());
  }
  return title;
}

std::size_t AnsiTitle::AgreeingStart(std::string_view text) const {
  const std::size_t limit = std::min(text.size(), bytes_.size());
  auto agree = static_cast<std::size_t>(
      std::mismatch(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(limit), bytes_.begin()).first -
      text.begin());
  while (units_[agree] == kInside) --agree;
  return agree;
}

AnsiTitle AnsiTitle::Prefix(std::string_view prefix, unsigned int code_page) const {
  const std::size_t agree = AgreeingStart(prefix);
  AnsiTitle title = Slice(0, agree);
  title.Append(FromBytes(prefix.substr(agree), code_page));
  return title;
}

AnsiTitle AnsiTitle::Rewritten(std::string_view text, unsigned int code_page) const {
  const std::size_t agree = AgreeingStart(text);
  AnsiTitle title = Slice(0, agree);
  // The end is looked for only in what the start left over, on both sides.
  title.Append(Slice(agree, bytes_.size()).Suffix(text.substr(agree), code_page));
  return title;
}

AnsiTitle AnsiTitle::Suffix(std::string_view suffix, unsigned int code_page) const {
  const std::size_t limit = std::min(suffix.size(), bytes_.size());
  std::size_t agree = 0;
  while (agree < limit && suffix[suffix.size() - 1 - agree] == bytes_[bytes_.size() - 1 - agree]) ++agree;
  std::size_t from = bytes_.size() - agree;
  while (units_[from] == kInside) ++from;
  // Only the part before the kept tail is read from bytes: in the example above, "ZZ" when offset
  // 3 is a boundary.
  AnsiTitle title = FromBytes(suffix.substr(0, suffix.size() - (bytes_.size() - from)), code_page);
  title.Append(Slice(from, bytes_.size()));
  return title;
}

AnsiTitle& AnsiTitle::Append(const AnsiTitle& tail) {
  const auto offset = static_cast<std::uint32_t>(wide_.size());
  wide_.append(tail.wide_);
  bytes_.append(tail.bytes_);
  // The tail's first entry, shifted by offset, takes the place of this title's end boundary.
  units_.pop_back();
  for (const std::uint32_t unit : tail.units_) units_.push_back(unit == kInside ? kInside : unit + offset);
  return *this;
}

AnsiTitle AnsiTitle::Slice(std::size_t from, std::size_t to) const {
  AnsiTitle title;
  const std::uint32_t first = units_[from];
  title.wide_ = wide_.substr(first, units_[to] - first);
  title.bytes_ = bytes_.substr(from, to - from);
  title.units_.clear();
  // Offsets are rebased to the slice's first unit, so the slice begins at 0.
  for (std::size_t i = from; i <= to; ++i) title.units_.push_back(units_[i] == kInside ? kInside : units_[i] - first);
  return title;
}

}  // namespace tavrel::platform
