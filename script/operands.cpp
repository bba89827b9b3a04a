// The operand level of the three families: literals, variables, host objects and function calls,
// whose call itself is CallRoutine's.
#include <string>
#include <string_view>

#include "script/korvo.h"
#include "script/real_math.h"

namespace korvo {
namespace {

// Calls the host's object event for a read; the record keeps its stored value.
template <class Event, class Value>
Value ReadObject(TKorvo& k, const Event& event, const std::string& name, const TVarRecord& rec, Value value) {
  // Err_CD starts at -1. If no handler is assigned, or the handler never sets it to 0, a host
  // error is raised. The handler receives the record's stored value, which is returned unchanged
  // if the handler does not write it.
  std::int32_t err = -1;
  if (event) event(name, rec.Index, 0, err, value);
  if (err != 0) k.RaiseHostError(err);
  return value;
}

}  // namespace

// IntOperand -> IntegerLiteral | IntegerVariable | IntegerFunctionCall
std::int64_t TKorvo::IntOperand(TKRVParser& P) {
  if (P.Kind() == tkInteger) {
    // Text that TextToInt rejects, such as a lone "$", evaluates to 0.
    const std::int64_t v = TextToInt(P.Token(), 0);
    P.Next();
    return v;
  }
  if (P.Kind() != tkIdent) ThrowScript(MessageId::Syntax, P.Token());
  // Variables are searched before functions, so a variable hides a function of the same name.
  if (const auto at = FVarList.Find(P.Token())) {
    const TVarRecord& var = FVarList.Item(*at);
    if (var.VarType != vtInteger) ThrowScript(MessageId::VarType, P.Token());
    std::int64_t v = var.IntValue;
    // The event receives the name as stored in the table, not as written in the script.
    if (var.IsObject) v = ReadObject(*this, IntObjParam, FVarList.Name(*at), var, v);
    P.Next();
    return v;
  }
  if (const auto at = FFuncList.Find(P.Token())) {
    TPrototype& proto = FFuncList.Item(*at);
    if (proto.ResultType != vtInteger) ThrowScript(MessageId::FuncType, P.Token());
    const std::string name = FFuncList.Name(*at);
    // The name's spot is taken before Next, so errors raised by the routine point at its name.
    // Next then leaves P after the name, where CallRoutine expects it.
    const char* name_at = P.Spot();
    P.Next();
    return CallIntFunction(P, name, proto, name_at);
  }
  ThrowScript(MessageId::Undefined, P.Token());
}

// RealOperand -> NumberLiteral | NumericVariable | NumericFunctionCall
double TKorvo::RealOperand(TKRVParser& P) {
  if (P.Kind() == tkInteger || P.Kind() == tkReal) {
    double v = 0.0;
    // A number literal TextToReal rejects, for example one beyond the double range, evaluates to
    // 0.0.
    if (!TextToReal(P.Token(), v)) v = 0.0;
    P.Next();
    return v;
  }
  if (P.Kind() != tkIdent) ThrowScript(MessageId::Syntax, P.Token());
  if (const auto at = FVarList.Find(P.Token())) {
    const TVarRecord& var = FVarList.Item(*at);
    double v;
    // The real family also accepts integer variables and functions, widened to double. A string
    // variable is a type error.
    if (var.VarType == vtInteger) {
      std::int64_t i = var.IntValue;
      if (var.IsObject) i = ReadObject(*this, IntObjParam, FVarList.Name(*at), var, i);
      v = static_cast<double>(i);
    } else if (var.VarType == vtReal) {
      v = var.RealValue;
      // Only a real value supplied by the host object event goes through CheckedReal.
      if (var.IsObject) v = CheckedReal(ReadObject(*this, RealObjParam, FVarList.Name(*at), var, v));
    } else {
      ThrowScript(MessageId::VarType, P.Token());
    }
    P.Next();
    return v;
  }
  if (const auto at = FFuncList.Find(P.Token())) {
    TPrototype& proto = FFuncList.Item(*at);
    const std::uint8_t type = proto.ResultType;
    if (type == vtString) ThrowScript(MessageId::FuncType, P.Token());
    const std::string name = FFuncList.Name(*at);
    const char* name_at = P.Spot();
    P.Next();
    if (type == vtInteger) return static_cast<double>(CallIntFunction(P, name, proto, name_at));
    return CallRealFunction(P, name, proto, name_at);
  }
  ThrowScript(MessageId::Undefined, P.Token());
}

// StrOperand -> StringLiteral | StringVariable | StringFunctionCall
std::string TKorvo::StrOperand(TKRVParser& P) {
  if (P.Kind() == tkString) {
    std::string v = DecodeStrLiteral(P.Token());
    P.Next();
    return v;
  }
  if (P.Kind() != tkIdent) ThrowScript(MessageId::Syntax, P.Token());
  if (const auto at = FVarList.Find(P.Token())) {
    const TVarRecord& var = FVarList.Item(*at);
    if (var.VarType != vtString) ThrowScript(MessageId::VarType, P.Token());
    std::string v = var.IsObject ? ReadObject(*this, StrObjParam, FVarList.Name(*at), var, var.StrValue) : var.StrValue;
    // Only a value read from a host object is checked against the run's maximum string length.
    if (var.IsObject) CheckStringLength(v.size(), FMaxStringLength);
    P.Next();
    return v;
  }
  if (const auto at = FFuncList.Find(P.Token())) {
    TPrototype& proto = FFuncList.Item(*at);
    if (proto.ResultType != vtString) ThrowScript(MessageId::FuncType, P.Token());
    const std::string name = FFuncList.Name(*at);
    const char* name_at = P.Spot();
    P.Next();
    return CallStrFunction(P, name, proto, name_at);
  }
  ThrowScript(MessageId::Undefined, P.Token());
}

}  // namespace korvo
