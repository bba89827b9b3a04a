#pragma once
// Conversions between the program's byte strings and the UTF-16 of the wide Windows calls.
#include <string>
#include <string_view>

namespace tavrel::platform {

// UTF-16 to UTF-8.
std::string WideToUtf8(std::wstring_view text);
// Bytes of a code page (CP_ACP for the ANSI one) to UTF-16, and back; a character the code page lacks
// becomes its default character.
std::wstring BytesToWide(std::string_view text, unsigned int code_page);
std::string WideToBytes(std::wstring_view text, unsigned int code_page);
// Bytes of the ANSI code page to UTF-16.
std::wstring AnsiToWide(std::string_view text);
// Bytes of the ANSI code page to UTF-8.
std::string AnsiToUtf8(std::string_view text);
// A program message to UTF-16: the message texts are UTF-8; a text that is not valid UTF-8 came from
// the ANSI side (a window title, a script's own text) and is read in the ANSI code page.
std::wstring MessageToWide(std::string_view text);

}  // namespace tavrel::platform
