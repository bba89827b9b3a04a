// korvo-words: prints the names a Korvo script can use, one "kind<TAB>name" a line, read from the
// interpreter's own tables and the script host's catalogue, so that the editor files made from this
// list (tools/editors/generate_editors.py) follow every built-in or published name that is added.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/script_host.h"
#include "script/builtins.h"
#include "script/korvo.h"
#include "script/krv_parser.h"

namespace {

// The routine's name in a prototype line: the token after "procedure" or "function".
std::string RoutineName(std::string_view prototype) {
  korvo::TKRVParser parser(prototype);
  parser.Next();
  return parser.TokenText();
}

void PrintWord(std::string_view kind, std::string_view name) {
  std::printf("%.*s\t%.*s\n", static_cast<int>(kind.size()), kind.data(), static_cast<int>(name.size()), name.data());
}

}  // namespace

int main() {
  // The constants every interpreter predefines (True, False, Nil): the host-defined entries of a new
  // interpreter's variable table.
  const korvo::TKorvo interpreter;
  for (std::size_t at = 0; at < interpreter.VarList().Count(); ++at) {
    if (interpreter.VarList().Item(at).HostDefined) PrintWord("constant", interpreter.VarList().Name(at));
  }
  for (const korvo::TBuiltIn& row : korvo::BuiltInCatalogue()) PrintWord("builtin", RoutineName(row.Prototype));
  PrintWord("published", tavrel::kResultName);
  for (const tavrel::PublishedInteger& published : tavrel::kPublishedIntegers) PrintWord("published", published.name);
  PrintWord("host-routine", RoutineName(tavrel::kPrintPrototype));
  return 0;
}
