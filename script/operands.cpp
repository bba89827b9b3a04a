// The operand level of the three families (literals, variables, host objects, function calls) and
// the call mechanism: the argument list, its binding into the parameter records, and the dispatch
// to a built-in or to the host's function event.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/korvo.h"
#include "script/real_math.h"

namespace korvo {
namespace {

bool IsSymbol(const TKRVParser& p, char c) {
  return p.Kind() == tkSymbol && p.Token().size() == 1 && p.Token().front() == c;
}

// One evaluated argument, held until every argument of the call has been evaluated.
struct TArgValue {
  std::int64_t Int = 0;
  double Real = 0.0;
  std::string Str;
};

void DropStringArguments(TPrototype& proto) {
  for (TParam& param : proto.Params) {
    if (param.Record.ParamType == vtString) std::string().swap(param.Record.StrValue);
  }
}

// The STRING argument copies live from binding to the end of the call, whichever way it ends.
class TArgumentScope {
 public:
  explicit TArgumentScope(TPrototype& proto) : FProto(proto) {}
  ~TArgumentScope() { DropStringArguments(FProto); }
  TArgumentScope(const TArgumentScope&) = delete;
  TArgumentScope& operator=(const TArgumentScope&) = delete;

 private:
  TPrototype& FProto;
};

std::string UpToNul(std::string s) {
  if (const auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
  return s;
}

// Calls the host's object event for a read; the record keeps its stored value.
template <class Event, class Value>
Value ReadObject(TKorvo& k, const Event& event, const std::string& name, const TVarRecord& rec, Value value) {
  std::int32_t err = -1;
  if (event) event(name, rec.Index, 0, err, value);
  if (err != 0) k.RaiseHostError(err);
  return value;
}

// Callers pass a name they have found; a stale one is reported like any unknown name.
TPrototype& FindFunction(const TRoutineList& list, const std::string& name) {
  TPrototype* proto = list.Lookup(name);
  if (proto == nullptr) ThrowScript(msg::kUndefined, name);
  return *proto;
}

}  // namespace

// ArgumentList -> Argument {"," Argument}; an argument runs to a "," or ")" outside parentheses.
void TKorvo::BindArguments(TKRVParser& P, TPrototype& Proto) {
  const std::size_t n = Proto.Params.size();
  // The values of the usual few arguments wait on the stack; only long parameter lists allocate.
  std::array<TArgValue, 4> local;
  std::vector<TArgValue> more;
  TArgValue* values = local.data();
  if (n > local.size()) {
    more.resize(n);
    values = more.data();
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t start = P.TokenPos();
    std::int64_t end = start;
    int depth = 0;
    while (P.Kind() != tkEOF) {
      if (depth == 0 && (IsSymbol(P, ',') || IsSymbol(P, ')'))) break;
      if (IsSymbol(P, '(')) ++depth;
      if (IsSymbol(P, ')')) --depth;
      end = P.TokenPos() + static_cast<std::int64_t>(P.Token().size());
      P.Next();
    }
    // The tokens of the argument exactly as written; evaluated by a parser of its own.
    const std::string_view text = P.Text().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    switch (Proto.Params[i].Record.ParamType) {
      case vtInteger:
        values[i].Int = EvalInteger(text);
        break;
      case vtReal:
        values[i].Real = EvalReal(text);
        break;
      default:
        values[i].Str = UpToNul(EvalString(text));
        break;
    }
    if (i + 1 < n) P.Next();
  }
  for (std::size_t i = 0; i < n; ++i) {
    TParamRecord& rec = Proto.Params[i].Record;
    switch (rec.ParamType) {
      case vtInteger:
        rec.IntValue = values[i].Int;
        break;
      case vtReal:
        rec.RealValue = values[i].Real;
        break;
      default:
        rec.StrValue = std::move(values[i].Str);
        break;
    }
  }
}

void TKorvo::ReleaseArguments(TPrototype& Proto) { DropStringArguments(Proto); }

// Call -> Name ["(" Argument {"," Argument} ")"]
std::int64_t TKorvo::CallIntFunction(TKRVParser& P, const std::string& Name) {
  return CallIntFunction(P, Name, FindFunction(FFuncList, Name));
}

// Call -> Name ["(" Argument {"," Argument} ")"]
std::int64_t TKorvo::CallIntFunction(TKRVParser& P, const std::string& Name, TPrototype& proto) {
  const bool has_params = !proto.Params.empty();
  if (has_params) {
    if (P.Token() != "(") ThrowScript(msg::kSyntax, P.Token());
    P.Next();
  }
  std::int64_t result;
  {
    TArgumentScope scope(proto);
    BindArguments(P, proto);
    if (proto.BuiltIn) {
      result = RunIntBuiltIn(P, proto);
    } else {
      std::int32_t err = -1;
      result = 0;
      if (IntFuncParam) IntFuncParam(Name, proto.Index, proto.Params, err, result);
      if (err != 0) RaiseHostError(err);
    }
  }
  if (has_params) {
    if (P.Token() != ")") ThrowScript(msg::kSyntax, P.Token());
    P.Next();
  }
  return result;
}

// Call -> Name ["(" Argument {"," Argument} ")"]
double TKorvo::CallRealFunction(TKRVParser& P, const std::string& Name) {
  return CallRealFunction(P, Name, FindFunction(FFuncList, Name));
}

// Call -> Name ["(" Argument {"," Argument} ")"]
double TKorvo::CallRealFunction(TKRVParser& P, const std::string& Name, TPrototype& proto) {
  const bool has_params = !proto.Params.empty();
  if (has_params) {
    if (P.Token() != "(") ThrowScript(msg::kSyntax, P.Token());
    P.Next();
  }
  double result;
  {
    TArgumentScope scope(proto);
    BindArguments(P, proto);
    if (proto.BuiltIn) {
      result = RunRealBuiltIn(P, proto);
    } else {
      std::int32_t err = -1;
      result = 0.0;
      if (RealFuncParam) RealFuncParam(Name, proto.Index, proto.Params, err, result);
      if (err != 0) RaiseHostError(err);
      // An infinity or NaN from the host is reported like one the engine would have made.
      result = CheckedReal(result);
    }
  }
  if (has_params) {
    if (P.Token() != ")") ThrowScript(msg::kSyntax, P.Token());
    P.Next();
  }
  return result;
}

// Call -> Name ["(" Argument {"," Argument} ")"]
std::string TKorvo::CallStrFunction(TKRVParser& P, const std::string& Name) {
  return CallStrFunction(P, Name, FindFunction(FFuncList, Name));
}

// Call -> Name ["(" Argument {"," Argument} ")"]
std::string TKorvo::CallStrFunction(TKRVParser& P, const std::string& Name, TPrototype& proto) {
  const bool has_params = !proto.Params.empty();
  if (has_params) {
    if (P.Token() != "(") ThrowScript(msg::kSyntax, P.Token());
    P.Next();
  }
  std::string result;
  {
    TArgumentScope scope(proto);
    BindArguments(P, proto);
    if (proto.BuiltIn) {
      result = RunStrBuiltIn(P, proto);
    } else {
      std::int32_t err = -1;
      if (StrFuncParam) StrFuncParam(Name, proto.Index, proto.Params, err, result);
      if (err != 0) RaiseHostError(err);
    }
  }
  if (has_params) {
    if (P.Token() != ")") ThrowScript(msg::kSyntax, P.Token());
    P.Next();
  }
  return result;
}

// IntOperand -> IntegerLiteral | IntegerVariable | IntegerFunctionCall
std::int64_t TKorvo::IntOperand(TKRVParser& P) {
  if (P.Kind() == tkInteger) {
    const std::int64_t v = TextToInt(P.Token(), 0);
    P.Next();
    return v;
  }
  if (P.Kind() != tkIdent) ThrowScript(msg::kSyntax, P.Token());
  if (const auto at = FVarList.Find(P.Token())) {
    const TVarRecord& var = FVarList.Item(*at);
    if (var.VarType != vtInteger) ThrowScript(msg::kVarType, P.Token());
    std::int64_t v = var.IntValue;
    if (var.IsObject) v = ReadObject(*this, IntObjParam, FVarList.Name(*at), var, v);
    P.Next();
    return v;
  }
  if (const auto at = FFuncList.Find(P.Token())) {
    TPrototype& proto = FFuncList.Item(*at);
    if (proto.ResultType != vtInteger) ThrowScript(msg::kFuncType, P.Token());
    const std::string name = FFuncList.Name(*at);
    P.Next();
    return CallIntFunction(P, name, proto);
  }
  ThrowScript(msg::kUndefined, P.Token());
}

// RealOperand -> NumberLiteral | NumericVariable | NumericFunctionCall
double TKorvo::RealOperand(TKRVParser& P) {
  if (P.Kind() == tkInteger || P.Kind() == tkReal) {
    double v = 0.0;
    if (!TextToReal(P.Token(), v)) v = 0.0;
    P.Next();
    return v;
  }
  if (P.Kind() != tkIdent) ThrowScript(msg::kSyntax, P.Token());
  if (const auto at = FVarList.Find(P.Token())) {
    const TVarRecord& var = FVarList.Item(*at);
    double v;
    if (var.VarType == vtInteger) {
      std::int64_t i = var.IntValue;
      if (var.IsObject) i = ReadObject(*this, IntObjParam, FVarList.Name(*at), var, i);
      v = static_cast<double>(i);
    } else if (var.VarType == vtReal) {
      v = var.RealValue;
      if (var.IsObject) v = CheckedReal(ReadObject(*this, RealObjParam, FVarList.Name(*at), var, v));
    } else {
      ThrowScript(msg::kVarType, P.Token());
    }
    P.Next();
    return v;
  }
  if (const auto at = FFuncList.Find(P.Token())) {
    TPrototype& proto = FFuncList.Item(*at);
    const std::uint8_t type = proto.ResultType;
    if (type == vtString) ThrowScript(msg::kFuncType, P.Token());
    const std::string name = FFuncList.Name(*at);
    P.Next();
    if (type == vtInteger) return static_cast<double>(CallIntFunction(P, name, proto));
    return CallRealFunction(P, name, proto);
  }
  ThrowScript(msg::kUndefined, P.Token());
}

// StrOperand -> StringLiteral | StringVariable | StringFunctionCall
std::string TKorvo::StrOperand(TKRVParser& P) {
  if (P.Kind() == tkString) {
    std::string v = DecodeStrLiteral(P.Token());
    P.Next();
    return v;
  }
  if (P.Kind() != tkIdent) ThrowScript(msg::kSyntax, P.Token());
  if (const auto at = FVarList.Find(P.Token())) {
    const TVarRecord& var = FVarList.Item(*at);
    if (var.VarType != vtString) ThrowScript(msg::kVarType, P.Token());
    std::string v = var.IsObject ? ReadObject(*this, StrObjParam, FVarList.Name(*at), var, var.StrValue) : var.StrValue;
    P.Next();
    return v;
  }
  if (const auto at = FFuncList.Find(P.Token())) {
    TPrototype& proto = FFuncList.Item(*at);
    if (proto.ResultType != vtString) ThrowScript(msg::kFuncType, P.Token());
    const std::string name = FFuncList.Name(*at);
    P.Next();
    return CallStrFunction(P, name, proto);
  }
  ThrowScript(msg::kUndefined, P.Token());
}

}  // namespace korvo
