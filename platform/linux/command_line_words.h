#pragma once
// Splits a command-line text into program arguments the way a POSIX shell quotes words, without any
// expansion: no variables, no globbing, no tilde, no command substitution, no operators.
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::platform {

// Words are separated by blanks (space, tab, CR, LF). Within a word:
//   '...'  keeps every byte literally up to the next single quote;
//   "..."  keeps bytes literally, except that a backslash escapes $ ` " \ and drops before a newline;
//   \c     outside quotes keeps c literally (a backslash before a newline joins the lines).
// A quote left open runs to the end of the text. "" and '' make an empty word.
std::vector<std::string> SplitCommandLine(std::string_view text);

}  // namespace tavrel::platform
