// DeclareRoutine: one prototype line into FProcList or FFuncList, and the built-in catalogue.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "script/korvo.h"

namespace korvo {
namespace {

// Declared by the constructor, in this order.
constexpr std::array<std::string_view, 26> kCatalogue = {
    "procedure ProcessMessages;Index $0001;",
    "procedure Sleep(Milliseconds:Integer);Index $0002;",
    "function Copy(S:String;Start,Length:Integer):String;Index $1001;",
    "function Delete(S:String;Index,Count:Integer):String;Index $1002;",
    "function InputBox(ACaption,APrompt,ADefault:String):String;Index $1003;",
    "function Insert(Source:String;S:String;Index:Integer):String;Index $1004;",
    "function IntToStr(Value:Integer):String;Index $1005;",
    "function LowerCase(S:String):String;Index $1006;",
    "function Trim(S:String):String;Index $1007;",
    "function TrimLeft(S:String):String;Index $1008;",
    "function TrimRight(S:String):String;Index $1009;",
    "function UpperCase(S:String):String;Index $100A;",
    "function FloatToStr(Value:Real):String;Index $100B;",
    "function CompareStr(S1,S2:String):Integer;Index $2001;",
    "function Exec(Path,CmdLine:String;Wait:Integer):Integer;Index $2002;",
    "function Length(S:String):Integer;Index $2003;",
    "function MessageBox(Text,Caption:String;Flags:Integer):Integer;Index $2004;",
    "function Pos(Substr:String;S:String): Integer;Index $2005;",
    "function Shell(Path,CmdLine:String):Integer;Index $2006;",
    "function StrToInt(S: String):Integer;Index $2007;",
    "function IsDefine(S:String):Integer;Index $2008;",
    "function Trunc(X:Real):Integer;Index $2009;",
    "function Round(X:Real):Integer;Index $200A;",
    "function Frac(X:Real):Real;Index $3001;",
    "function Int(X:Real):Real;Index $3002;",
    "function StrToFloat(S:String):Real;Index $3003;",
};

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view TrimControls(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

// INTEGER, REAL or STRING as a value type; -1 for any other word.
int TypeName(const TKRVParser& p) {
  if (p.Is("INTEGER")) return vtInteger;
  if (p.Is("REAL")) return vtReal;
  if (p.Is("STRING")) return vtString;
  return -1;
}

// The number behind Index: decimal, or the 32-bit pattern of "$" hex digits; 0 when unreadable.
std::int32_t IndexValue(std::string_view text) {
  if (!text.empty() && text.front() == '$') {
    const std::int64_t v = TextToInt(text, 0);
    return (v >= 0 && v <= 0xFFFFFFFFLL) ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v)) : 0;
  }
  const std::int64_t v = TextToInt(text, 0);
  return (v >= INT32_MIN && v <= INT32_MAX) ? static_cast<std::int32_t>(v) : 0;
}

// ParamGroup -> Ident {"," Ident} ":" TypeName, followed by ";" or ")"
void ParseParamGroup(TKRVParser& p, TParamList& params) {
  const std::size_t first = params.size();
  for (;;) {
    if (p.Kind() != tkIdent) ThrowScript(msg::kSyntax, p.Token());
    // A repeated name would hand the host two arguments under one name.
    for (const TParam& earlier : params) {
      if (earlier.Name == p.Token()) ThrowScript(msg::kDuplicateParam, p.Token());
    }
    TParam param;
    param.Name = p.TokenText();
    params.push_back(std::move(param));
    p.Next();
    if (!p.Accept(",")) break;
  }
  if (!p.Accept(":")) ThrowScript(msg::kSyntax, p.Token());
  const int type = TypeName(p);
  if (type < 0) ThrowScript(msg::kSyntax, p.Token());
  for (std::size_t i = first; i < params.size(); ++i) params[i].Record.ParamType = static_cast<std::uint8_t>(type);
  p.Next();
  if (!p.Is(";") && !p.Is(")")) ThrowScript(msg::kSyntax, p.Token());
}

}  // namespace

// Prototype -> ("PROCEDURE " | "FUNCTION ") Ident ["(" ParamGroup {";" ParamGroup} ")"]
//              [":" TypeName] [";" "INDEX" Number] ";"
void TKorvo::DeclareRoutine(std::string_view Line, bool BuiltIn) {
  const std::string text = UpperAscii(TrimControls(Line));
  std::string_view rest(text);
  bool is_function;
  if (rest.starts_with("PROCEDURE ")) {
    is_function = false;
    rest.remove_prefix(10);
  } else if (rest.starts_with("FUNCTION ")) {
    is_function = true;
    rest.remove_prefix(9);
  } else {
    ThrowScript(msg::kDefinition);
  }
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.empty() || rest.back() != ';') ThrowScript(msg::kDefinition);
  rest.remove_suffix(1);
  while (!rest.empty() && IsBlankOrControl(rest.back())) rest.remove_suffix(1);

  TKRVParser p(rest);
  if (p.Kind() != tkIdent) ThrowScript(msg::kDefinition);
  std::string name = p.TokenText();
  p.Next();
  if (FProcList.Find(name) || FFuncList.Find(name)) ThrowScript(msg::kDuplicateRoutine, name);

  auto proto = std::make_unique<TPrototype>();
  proto->BuiltIn = BuiltIn;
  if (p.Is("(")) {
    if (rest.find(')') == std::string_view::npos) ThrowScript(msg::kDefinition);
    do {
      p.Next();
      ParseParamGroup(p, proto->Params);
    } while (!p.Is(")") && p.Kind() != tkEOF);
    p.Next();
  }
  if (is_function) {
    if (!p.Is(":")) ThrowScript(msg::kDefinition);
    p.Next();
    const int type = TypeName(p);
    if (type < 0) ThrowScript(msg::kDefinition);
    proto->ResultType = static_cast<std::uint8_t>(type);
    p.Next();
  }
  if (p.Accept(";") && p.Accept("INDEX")) proto->Index = IndexValue(p.Token());

  (is_function ? FFuncList : FProcList).Add(std::move(name), std::move(proto));
}

void TKorvo::DeclareCatalogue() {
  for (std::string_view line : kCatalogue) DeclareRoutine(line, true);
}

}  // namespace korvo
