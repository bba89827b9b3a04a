// DeclareRoutine: one prototype line into FProcList or FFuncList, and the declaration of the
// built-in catalogue.
#include <memory>
#include <string>
#include <string_view>

#include "script/builtins.h"
#include "script/korvo.h"
#include "script/trim.h"
#include "script/type_name.h"

namespace korvo {
namespace {

// The number behind Index: decimal, or the 32-bit pattern of "$" hex digits; 0 when unreadable.
std::int32_t IndexValue(std::string_view text) {
  // A text that TextToInt cannot read yields its fallback of 0.
  const std::int64_t v = TextToInt(text, 0);
  if (!text.empty() && text.front() == '$') {
    // Hex values from 0 to 0xFFFFFFFF keep their bit pattern, so "$FFFFFFFF" gives -1 and "$1001"
    // gives 4097.
    return (v >= 0 && v <= 0xFFFFFFFFLL) ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v)) : 0;
  }
  return (v >= INT32_MIN && v <= INT32_MAX) ? static_cast<std::int32_t>(v) : 0;
}

// ParamGroup -> Ident {"," Ident} ":" TypeName, followed by ";" or ")"
void ParseParamGroup(TKRVParser& p, TParamList& params) {
  // Only the names of this group, from first onward, receive the type at the end.
  const std::size_t first = params.size();
  for (;;) {
    if (p.Kind() != tkIdent) ThrowScript(MessageId::Syntax, p.Token());
    // A repeated name would hand the host two arguments under one name.
    for (const TParam& earlier : params) {
      if (earlier.Name == p.Token()) ThrowScript(MessageId::DuplicateParam, p.Token());
    }
    TParam param;
    param.Name = p.TokenText();
    params.push_back(std::move(param));
    p.Next();
    if (!p.Accept(",")) break;
  }
  if (!p.Accept(":")) ThrowScript(MessageId::Syntax, p.Token());
  // A negative value means the token names no type.
  const int type = TypeName(p);
  if (type < 0) ThrowScript(MessageId::Syntax, p.Token());
  for (std::size_t i = first; i < params.size(); ++i) params[i].Record.ParamType = static_cast<std::uint8_t>(type);
  p.Next();
  // The ";" or ")" is left for DeclareRoutine's loop, which steps past ";" into the next group and
  // stops at ")".
  if (!p.Is(";") && !p.Is(")")) ThrowScript(MessageId::Syntax, p.Token());
}

}  // namespace

// Prototype -> ("PROCEDURE " | "FUNCTION ") Ident ["(" ParamGroup {";" ParamGroup} ")"]
//              [":" TypeName] [";" "INDEX" Number] ";"
void TKorvo::DeclareRoutine(std::string_view Line, bool BuiltIn) {
  // Upper-casing makes the keyword tests and the name lookups case-insensitive.
  const std::string text = UpperAscii(TrimBlanks(Line));
  std::string_view rest(text);
  bool is_function;
  if (rest.starts_with("PROCEDURE ")) {
    is_function = false;
    rest.remove_prefix(10);
  } else if (rest.starts_with("FUNCTION ")) {
    is_function = true;
    rest.remove_prefix(9);
  } else {
    ThrowScript(MessageId::Definition);
  }
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // The final ";" is cut off. "procedure Sleep(Milliseconds:Integer);Index $0002;" leaves
  // "SLEEP(MILLISECONDS:INTEGER);INDEX $0002" for the parser.
  if (rest.empty() || rest.back() != ';') ThrowScript(MessageId::Definition);
  rest.remove_suffix(1);
  rest = TrimRightBlanks(rest);

  TKRVParser p(rest);
  if (p.Kind() != tkIdent) ThrowScript(MessageId::Definition);
  std::string name = p.TokenText();
  p.Next();
  // A name must be unique across procedures and functions together.
  if (FProcList.Find(name) || FFuncList.Find(name)) ThrowScript(MessageId::DuplicateRoutine, name);

  auto proto = std::make_unique<TPrototype>();
  proto->BuiltIn = BuiltIn;
  if (p.Is("(")) {
    // Without any ")", the line is rejected before the group loop begins.
    if (rest.find(')') == std::string_view::npos) ThrowScript(MessageId::Definition);
    do {
      p.Next();
      ParseParamGroup(p, proto->Params);
    } while (!p.Is(")") && p.Kind() != tkEOF);
    p.Next();
  }
  if (is_function) {
    if (!p.Is(":")) ThrowScript(MessageId::Definition);
    p.Next();
    const int type = TypeName(p);
    if (type < 0) ThrowScript(MessageId::Definition);
    proto->ResultType = static_cast<std::uint8_t>(type);
    p.Next();
  }
  // Without ";" INDEX, the prototype keeps its default Index.
  if (p.Accept(";") && p.Accept("INDEX")) proto->Index = IndexValue(p.Token());

  (is_function ? FFuncList : FProcList).Add(std::move(name), std::move(proto));
}

// Rows are declared as built-ins, so RunProgram keeps them between runs; a name already declared
// throws DuplicateRoutine.
void TKorvo::DeclareCatalogue() {
  for (const TBuiltIn& row : BuiltInCatalogue()) DeclareRoutine(row.Prototype, true);
}

}  // namespace korvo
