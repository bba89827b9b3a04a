#pragma once
// The texts sent to sway to show our text in a title bar. A title_format passes two readers before it is
// drawn: sway's command parser (quotes, backslashes, "$variables") and the format's place-holders
// ("%title", "%app_id", ...), then Pango markup where the user's config turns it on. Each text here
// passes all of them unchanged. Pure functions, tested as tables.
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel::platform::sway {

// The place-holder for the window's own, live title.
inline constexpr std::string_view kTitlePlaceholder = "%title";

// A format that shows text as written: markup and place-holders escaped (a "%" before a letter gets a
// WORD JOINER, U+2060, which draws nothing, when markup is off; "&#37;" when it is on). What cannot be
// shown as written is left out: bytes that are not UTF-8, and control characters.
std::string LiteralFormat(std::string_view text, bool markup);

// The format that shows prefix + inserted + suffix, our text inserted into the window's own title own.
// Where our text comes after or before the whole own title, the format keeps "%title", so the bar follows
// the window's own renames with nothing sent. base: the format the window shows without our text; its
// first "%title" stands for the window's title (with none, the text follows the base).
std::string SplicedFormat(std::string_view base, std::string_view own, std::string_view prefix,
                          std::string_view inserted, std::string_view suffix, bool markup);

// The command "[con_id=ID] title_format <format>", the format quoted so that sway's parser hands it to
// title_format as it stands.
std::string TitleFormatCommand(std::uint64_t con_id, std::string_view format);

// Whether a sway configuration turns Pango markup on for title bars: its last top-level "font" line names
// a "pango:" font.
bool ConfigTurnsOnMarkup(std::string_view config);

}  // namespace tavrel::platform::sway
