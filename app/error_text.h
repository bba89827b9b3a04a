#pragma once
// The text shown for an error that ends a program, and for a script error the place it names: printed
// to standard error in the form compilers use, and as a line of the error box.
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "script/korvo.h"

namespace tavrel {

// The platform's out-of-memory message for an allocation failure, the error's own message otherwise:
// no text names a type of the C++ library.
std::string ErrorText(const std::exception& error);

// A script's error on its way out of a program: what() is the engine's message as it is, and beside it
// the script's name as the user gave it, the place, and the script's line at that place.
class EScriptFailure : public std::runtime_error {
 public:
  EScriptFailure(const korvo::EKorvoBase& error, std::string script_name, const korvo::TStrings& source,
                 platform::CodePage code_page);
  const std::string& ScriptName() const { return script_name_; }
  const korvo::TScriptPlace& Place() const { return place_; }
  // The line of Place().InSource as the script has it; empty without a place in the script.
  const std::string& SourceLine() const { return source_line_; }
  platform::CodePage ScriptCodePage() const { return code_page_; }

 private:
  std::string script_name_;
  korvo::TScriptPlace place_;
  std::string source_line_;
  platform::CodePage code_page_;
};

// The width standard error's lines may take when it does not say: a terminal's usual.
inline constexpr std::size_t kDefaultColumns = 100;

// What goes to standard error, ending in a line feed. A script error with a place in the script:
// "NAME:LINE:COLUMN: MESSAGE", then the script's line and a caret under the place (a line wider than
// columns is cut around the place, with "…" where it is cut; tabs are copied into the caret's line, so
// the caret stays under its character; control bytes and bytes that are no UTF-8 show as U+FFFD in the
// line and as blanks under it). A place in a text the host ran adds "in text run by the host,
// LINE:COLUMN: " before the message. Without a place: "NAME: MESSAGE". Any other error:
// "PROGRAM: MESSAGE".
std::string PrintedErrorText(const std::exception& error, std::string_view program_name, std::size_t columns);

// The error box's body: ErrorText, and for a script error with a place in the script a line with the
// script's name, the line number and the script's line.
std::string ShownErrorText(const std::exception& error);

// The width of standard error's terminal: COLUMNS when it holds a positive number, else kDefaultColumns.
std::size_t TerminalColumns();

// Prints the error to standard error and shows it in the error box titled program_name.
void ShowEndingError(const std::string& program_name, const std::exception& error);

}  // namespace tavrel
