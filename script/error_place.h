#pragma once
// Places of errors: turning the spot an error was marked with into a line and a column of the text
// it lies in. Done only when an error is on its way out, never while a script runs well.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/code_page.h"
#include "script/errors.h"

namespace korvo {

// The length of the valid UTF-8 sequence at Text[At], 0 when none starts there (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, a value past U+10FFFF).
std::size_t Utf8CharLength(std::string_view Text, std::size_t At);

// The 1-based column of the byte at Offset of Line: one more than the characters before it, counted as
// they are shown. In UTF-8 each valid sequence is one character and each byte that starts none is one
// more (it is shown as U+FFFD); the other code pages walk their characters.
std::uint32_t ColumnAt(std::string_view Line, std::size_t Offset, tavrel::platform::CodePage CodePage);

// The place of the byte at Offset of Text, its lines ending at CR LF, a lone CR or a lone LF.
TTextPlace PlaceInText(std::string_view Text, std::size_t Offset, tavrel::platform::CodePage CodePage);

// The offset of Error's spot in Text (its end included, where a text that ran out stands), or
// nothing when the spot lies elsewhere.
std::optional<std::size_t> SpotOffset(const EKorvoBase& Error, std::string_view Text);

// A text of the host's that the error left: its spot, when it lies in Text, becomes the place in the
// run text (unless a text run deeper inside already gave one). The spot is cleared either way.
void PlaceInRunText(EKorvoBase& Error, std::string_view Text, tavrel::platform::CodePage CodePage);

}  // namespace korvo
