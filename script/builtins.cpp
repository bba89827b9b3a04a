// The built-in functions of the catalogue, selected by Index within their result type's group.
// Arguments are read from the prototype's parameter records in the order of its parameter list.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/collation.h"
#include "platform/dialogs.h"
#include "platform/process_launcher.h"
#include "script/korvo.h"
#include "script/real_math.h"

namespace korvo {
namespace {

const std::string& Str(const TPrototype& proto, std::size_t i) { return proto.Params[i].Record.StrValue; }
std::int64_t Int(const TPrototype& proto, std::size_t i) { return proto.Params[i].Record.IntValue; }
double Real(const TPrototype& proto, std::size_t i) { return proto.Params[i].Record.RealValue; }
// The arguments that count only in their low 32 bits, as a signed number.
std::int64_t Int32(const TPrototype& proto, std::size_t i) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(Int(proto, i))));
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string Copy(const std::string& s, std::int64_t start, std::int64_t length) {
  const auto size = static_cast<std::int64_t>(s.size());
  if (start < 1) start = 1;
  if (start > size || length < 0) return {};
  return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

std::string Delete(std::string s, std::int64_t index, std::int64_t count) {
  const auto size = static_cast<std::int64_t>(s.size());
  if (index < 1 || index > size || count <= 0) return s;
  s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
  return s;
}

std::string Insert(const std::string& source, std::string s, std::int64_t index) {
  const auto size = static_cast<std::int64_t>(s.size());
  const std::int64_t at = index < 1 ? 0 : (index > size + 1 ? size : index - 1);
  s.insert(static_cast<std::size_t>(at), source);
  return s;
}

std::string MapAscii(std::string s, char from, char to) {
  for (char& c : s) {
    if (c >= from && c <= to) c = static_cast<char>(c ^ 0x20);
  }
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  return s;
}
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

// The first match that starts on a character boundary of the code page.
std::int64_t Pos(tavrel::platform::CodePage cp, std::string_view sub, std::string_view s) {
  if (sub.empty() || s.empty()) return 0;
  for (std::size_t i = 0; i + sub.size() <= s.size(); i += tavrel::platform::CharLength(cp, static_cast<unsigned char>(s[i]))) {
    if (s.compare(i, sub.size(), sub) == 0) return static_cast<std::int64_t>(i) + 1;
  }
  return 0;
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

}  // namespace

std::string TKorvo::RunStrBuiltIn(TKRVParser& P, const TPrototype& Proto) {
  switch (Proto.Index) {
    case 0x1001:
      return Copy(Str(Proto, 0), Int32(Proto, 1), Int32(Proto, 2));
    case 0x1002:
      return Delete(Str(Proto, 0), Int32(Proto, 1), Int32(Proto, 2));
    case 0x1003:
      if (FServices.Dialogs == nullptr) return Str(Proto, 2);
      return FServices.Dialogs->InputBox(Str(Proto, 0), Str(Proto, 1), Str(Proto, 2));
    case 0x1004:
      return Insert(Str(Proto, 0), Str(Proto, 1), Int32(Proto, 2));
    case 0x1005:
      return std::to_string(Int(Proto, 0));
    case 0x1006:
      return MapAscii(Str(Proto, 0), 'A', 'Z');
    case 0x1007:
      return std::string(TrimRight(TrimLeft(Str(Proto, 0))));
    case 0x1008:
      return std::string(TrimLeft(Str(Proto, 0)));
    case 0x1009:
      return std::string(TrimRight(Str(Proto, 0)));
    case 0x100A:
      return MapAscii(Str(Proto, 0), 'a', 'z');
    case 0x100B:
      return FloatToStr(Real(Proto, 0));
    default:
      ThrowScript(msg::kNoBuiltinFunc, P.Token());
  }
}

std::int64_t TKorvo::RunIntBuiltIn(TKRVParser& P, const TPrototype& Proto) {
  switch (Proto.Index) {
    case 0x2001: {
      const std::string& a = Str(Proto, 0);
      const std::string& b = Str(Proto, 1);
      if (FServices.Collator != nullptr) return Sign(FServices.Collator->Compare(a, b));
      return Sign(a.compare(b));
    }
    case 0x2002:
      // Only True (-1) waits; any other value returns at once.
      if (FServices.Processes == nullptr) return 0;
      return FServices.Processes->Exec(Str(Proto, 0), Str(Proto, 1), Int(Proto, 2) == -1);
    case 0x2003:
      return static_cast<std::int64_t>(Str(Proto, 0).size());
    case 0x2004:
      if (FServices.Dialogs == nullptr) return 0;
      return FServices.Dialogs->MessageBox(Str(Proto, 0), Str(Proto, 1), static_cast<std::int32_t>(Int32(Proto, 2)));
    case 0x2005:
      return Pos(FServices.CodePage, Str(Proto, 0), Str(Proto, 1));
    case 0x2006:
      if (FServices.Processes == nullptr) return 0;
      return FServices.Processes->ShellOpen(Str(Proto, 0), Str(Proto, 1));
    case 0x2007:
      return TextToInt(Str(Proto, 0), 0);
    case 0x2008:
      for (const std::string& line : FDefine) {
        if (EqualsIgnoreCase(line, Str(Proto, 0))) return -1;
      }
      return 0;
    case 0x2009:
      return RealToInt(Real(Proto, 0));
    case 0x200A:
      return RealToInt(RoundHalfEven(Real(Proto, 0)));
    default:
      ThrowScript(msg::kNoBuiltinFunc, P.Token());
  }
}

double TKorvo::RunRealBuiltIn(TKRVParser& P, const TPrototype& Proto) {
  switch (Proto.Index) {
    case 0x3001: {
      const double x = Real(Proto, 0);
      return x - std::trunc(x);
    }
    case 0x3002:
      return std::trunc(Real(Proto, 0));
    case 0x3003: {
      double v = 0.0;
      return TextToReal(Str(Proto, 0), v) ? v : 0.0;
    }
    default:
      ThrowScript(msg::kNoBuiltinFunc, P.Token());
  }
}

}  // namespace korvo
