// The built-in routines and their catalogue. Each function reads its arguments from the parameter
// records of its prototype, in the order of the row's parameter list.
#include "script/builtins.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "platform/clock.h"
#include "platform/collation.h"
#include "platform/dialogs.h"
#include "platform/message_pump.h"
#include "platform/process_launcher.h"
#include "script/ascii_case.h"
#include "script/korvo.h"
#include "script/real_math.h"
#include "script/trim.h"

namespace korvo {
namespace {

// Argument i of a call. A built-in declared by a host line with fewer parameters than its row's
// line reads the type's empty value for the missing ones.
const std::string kNoText;
const std::string& ArgStr(const TParamList& args, std::size_t i) {
  return i < args.size() ? args[i].Record.StrValue : kNoText;
}
std::int64_t ArgInt(const TParamList& args, std::size_t i) { return i < args.size() ? args[i].Record.IntValue : 0; }
double ArgReal(const TParamList& args, std::size_t i) { return i < args.size() ? args[i].Record.RealValue : 0.0; }
// The arguments that count only in their low 32 bits, as a signed number.
std::int32_t ArgInt32(const TParamList& args, std::size_t i) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ArgInt(args, i))));
}

// Folds the ASCII letters from..to, stepping over whole characters of the code page: the second byte of
// a Shift-JIS character may look like a letter and must stay as it is.
std::string MapAscii(tavrel::platform::CodePage cp, std::string s, char from, char to) {
  for (std::size_t i = 0; i < s.size(); i += tavrel::platform::CharLength(cp, static_cast<unsigned char>(s[i]))) {
    if (s[i] >= from && s[i] <= to) s[i] = static_cast<char>(s[i] ^ 0x20);
  }
  return s;
}

// Round half to even, independent of the floating-point rounding mode.
double RoundHalfEven(double x) {
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff < 0.5) return f;
  if (diff > 0.5) return f + 1.0;
  return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

int Sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// Procedures.

TNoValue ProcessMessages(const TKorvo& k, const TParamList&) {
  if (k.Services().Messages != nullptr) k.Services().Messages->ProcessMessages();
  return {};
}

TNoValue Sleep(const TKorvo& k, const TParamList& args) {
  const auto ms = static_cast<std::uint32_t>(ArgInt(args, 0));
  if (k.Services().Clock != nullptr) {
    k.Services().Clock->PauseUnlessStopped(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  k.ThrowIfCancelled();
  return {};
}

// STRING functions.

std::string Copy(const TKorvo&, const TParamList& args) {
  const std::string& s = ArgStr(args, 0);
  std::int64_t start = ArgInt32(args, 1);
  const std::int64_t length = ArgInt32(args, 2);
  const auto size = static_cast<std::int64_t>(s.size());
  if (start < 1) start = 1;
  if (start > size || length < 0) return {};
  return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

std::string Delete(const TKorvo&, const TParamList& args) {
  std::string s = ArgStr(args, 0);
  const std::int64_t index = ArgInt32(args, 1);
  const std::int64_t count = ArgInt32(args, 2);
  const auto size = static_cast<std::int64_t>(s.size());
  if (index < 1 || index > size || count <= 0) return s;
  s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
  return s;
}

std::string InputBox(const TKorvo& k, const TParamList& args) {
  if (k.Services().Dialogs == nullptr) return ArgStr(args, 2);
  std::string answer = k.Services().Dialogs->InputBox(ArgStr(args, 0), ArgStr(args, 1), ArgStr(args, 2));
  k.ThrowIfCancelled();
  CheckStringLength(answer.size(), k.MaxStringLength());
  return answer;
}

std::string Insert(const TKorvo& k, const TParamList& args) {
  const std::string& source = ArgStr(args, 0);
  std::string s = ArgStr(args, 1);
  const std::int64_t index = ArgInt32(args, 2);
  const auto size = static_cast<std::int64_t>(s.size());
  const std::int64_t at = index < 1 ? 0 : (index > size + 1 ? size : index - 1);
  CheckStringLength(s.size() + source.size(), k.MaxStringLength());
  s.insert(static_cast<std::size_t>(at), source);
  return s;
}

std::string IntToStr(const TKorvo&, const TParamList& args) { return std::to_string(ArgInt(args, 0)); }
std::string LowerCase(const TKorvo& k, const TParamList& args) {
  return MapAscii(k.Services().CodePage, ArgStr(args, 0), 'A', 'Z');
}
std::string Trim(const TKorvo&, const TParamList& args) { return std::string(TrimBlanks(ArgStr(args, 0))); }
std::string TrimLeft(const TKorvo&, const TParamList& args) { return std::string(TrimLeftBlanks(ArgStr(args, 0))); }
std::string TrimRight(const TKorvo&, const TParamList& args) { return std::string(TrimRightBlanks(ArgStr(args, 0))); }
std::string UpperCase(const TKorvo& k, const TParamList& args) {
  return MapAscii(k.Services().CodePage, ArgStr(args, 0), 'a', 'z');
}
std::string FloatToStrFunction(const TKorvo&, const TParamList& args) { return FloatToStr(ArgReal(args, 0)); }

// INTEGER functions.

std::int64_t CompareStr(const TKorvo& k, const TParamList& args) {
  const std::string& a = ArgStr(args, 0);
  const std::string& b = ArgStr(args, 1);
  if (k.Services().Collator != nullptr) return Sign(k.Services().Collator->Compare(a, b));
  return Sign(a.compare(b));
}

std::int64_t Exec(const TKorvo& k, const TParamList& args) {
  if (k.Services().Processes == nullptr) return 0;
  // Only True (-1) waits; any other value returns at once.
  const std::int64_t result = k.Services().Processes->Exec(ArgStr(args, 0), ArgStr(args, 1), ArgInt(args, 2) == -1);
  k.ThrowIfCancelled();
  return result;
}

std::int64_t Length(const TKorvo&, const TParamList& args) { return static_cast<std::int64_t>(ArgStr(args, 0).size()); }

std::int64_t MessageBox(const TKorvo& k, const TParamList& args) {
  if (k.Services().Dialogs == nullptr) return 0;
  const std::int64_t button = k.Services().Dialogs->MessageBox(ArgStr(args, 0), ArgStr(args, 1), ArgInt32(args, 2));
  k.ThrowIfCancelled();
  return button;
}

// The first match that starts on a character boundary of the code page.
std::int64_t Pos(const TKorvo& k, const TParamList& args) {
  const std::string_view sub = ArgStr(args, 0);
  const std::string_view s = ArgStr(args, 1);
  if (sub.empty() || s.empty()) return 0;
  const tavrel::platform::CodePage cp = k.Services().CodePage;
  for (std::size_t i = 0; i + sub.size() <= s.size();
       i += tavrel::platform::CharLength(cp, static_cast<unsigned char>(s[i]))) {
    if (s.compare(i, sub.size(), sub) == 0) return static_cast<std::int64_t>(i) + 1;
  }
  return 0;
}

std::int64_t Shell(const TKorvo& k, const TParamList& args) {
  if (k.Services().Processes == nullptr) return 0;
  return k.Services().Processes->ShellOpen(ArgStr(args, 0), ArgStr(args, 1));
}

std::int64_t StrToInt(const TKorvo&, const TParamList& args) { return TextToInt(ArgStr(args, 0), 0); }

std::int64_t IsDefine(const TKorvo& k, const TParamList& args) {
  for (const std::string& line : k.Define()) {
    if (EqualsIgnoreCase(line, ArgStr(args, 0))) return -1;
  }
  return 0;
}

std::int64_t Trunc(const TKorvo&, const TParamList& args) { return RealToInt(ArgReal(args, 0)); }
std::int64_t Round(const TKorvo&, const TParamList& args) { return RealToInt(RoundHalfEven(ArgReal(args, 0))); }

// REAL functions.

double Frac(const TKorvo&, const TParamList& args) {
  const double x = ArgReal(args, 0);
  return x - std::trunc(x);
}
double Int(const TKorvo&, const TParamList& args) { return std::trunc(ArgReal(args, 0)); }
double StrToFloat(const TKorvo&, const TParamList& args) {
  double v = 0.0;
  return TextToReal(ArgStr(args, 0), v) ? v : 0.0;
}

// The Index a prototype line declares: the hexadecimal digits after its "Index $". Evaluated while
// compiling, so that a row whose line declares no such Index does not build.
consteval std::int32_t DeclaredIndex(std::string_view prototype) {
  constexpr std::string_view kIndexMark = "Index $";
  const std::size_t at = prototype.rfind(kIndexMark);
  if (at == std::string_view::npos) throw "a built-in's prototype line declares its Index";
  std::int32_t index = 0;
  std::size_t i = at + kIndexMark.size();
  for (; i < prototype.size() && prototype[i] != ';'; ++i) {
    const char c = prototype[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1);
    if (digit < 0) throw "a built-in's Index is hexadecimal digits";
    index = index * 16 + digit;
  }
  if (i == at + kIndexMark.size()) throw "a built-in's Index has digits";
  return index;
}

// A row served by function, its Index read from its prototype line.
template <class TResult>
consteval TBuiltIn Row(std::string_view prototype, TBuiltInFunction<TResult> function) {
  return {DeclaredIndex(prototype), prototype, function};
}

// Declared by the constructor in this order. The thousands digit of Index groups the routines:
// 0 procedures, 1 STRING, 2 INTEGER and 3 REAL functions.
constexpr std::array kCatalogue{
    Row("procedure ProcessMessages;Index $0001;", ProcessMessages),
    Row("procedure Sleep(Milliseconds:Integer);Index $0002;", Sleep),
    Row("function Copy(S:String;Start,Length:Integer):String;Index $1001;", Copy),
    Row("function Delete(S:String;Index,Count:Integer):String;Index $1002;", Delete),
    Row("function InputBox(ACaption,APrompt,ADefault:String):String;Index $1003;", InputBox),
    Row("function Insert(Source:String;S:String;Index:Integer):String;Index $1004;", Insert),
    Row("function IntToStr(Value:Integer):String;Index $1005;", IntToStr),
    Row("function LowerCase(S:String):String;Index $1006;", LowerCase),
    Row("function Trim(S:String):String;Index $1007;", Trim),
    Row("function TrimLeft(S:String):String;Index $1008;", TrimLeft),
    Row("function TrimRight(S:String):String;Index $1009;", TrimRight),
    Row("function UpperCase(S:String):String;Index $100A;", UpperCase),
    Row("function FloatToStr(Value:Real):String;Index $100B;", FloatToStrFunction),
    Row("function CompareStr(S1,S2:String):Integer;Index $2001;", CompareStr),
    Row("function Exec(Path,CmdLine:String;Wait:Integer):Integer;Index $2002;", Exec),
    Row("function Length(S:String):Integer;Index $2003;", Length),
    Row("function MessageBox(Text,Caption:String;Flags:Integer):Integer;Index $2004;", MessageBox),
    Row("function Pos(Substr:String;S:String): Integer;Index $2005;", Pos),
    Row("function Shell(Path,CmdLine:String):Integer;Index $2006;", Shell),
    Row("function StrToInt(S: String):Integer;Index $2007;", StrToInt),
    Row("function IsDefine(S:String):Integer;Index $2008;", IsDefine),
    Row("function Trunc(X:Real):Integer;Index $2009;", Trunc),
    Row("function Round(X:Real):Integer;Index $200A;", Round),
    Row("function Frac(X:Real):Real;Index $3001;", Frac),
    Row("function Int(X:Real):Real;Index $3002;", Int),
    Row("function StrToFloat(S:String):Real;Index $3003;", StrToFloat),
};

// A call finds its row by the Index alone.
consteval bool IndexesAreDistinct() {
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    for (std::size_t j = i + 1; j < kCatalogue.size(); ++j) {
      if (kCatalogue[i].Index == kCatalogue[j].Index) return false;
    }
  }
  return true;
}
static_assert(IndexesAreDistinct(), "two built-ins share an Index");

}  // namespace

std::span<const TBuiltIn> BuiltInCatalogue() { return kCatalogue; }

const TBuiltIn* FindBuiltIn(std::int32_t Index) {
  const auto row =
      std::find_if(kCatalogue.begin(), kCatalogue.end(), [Index](const TBuiltIn& r) { return r.Index == Index; });
  return row != kCatalogue.end() ? &*row : nullptr;
}

}  // namespace korvo
