// The call of a routine, whoever calls it: an operand of any of the three expression families, or a
// statement that calls a procedure or drops a function's result. It reads the argument list, binds
// the arguments into the parameter records, and runs the built-in of the catalogue or raises the
// host's event; the callers differ only in the result type they take.
#include <array>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "script/builtins.h"
#include "script/cut_at_nul.h"
#include "script/korvo.h"
#include "script/real_math.h"
#include "script/statement_scanner.h"

namespace korvo {
namespace {

// One evaluated argument, held until every argument of the call has been evaluated.
struct TArgValue {
  std::int64_t Int = 0;
  double Real = 0.0;
  std::string Str;
};

// The STRING argument copies live from binding to the end of the call, whichever way it ends.
class TArgumentScope {
 public:
  explicit TArgumentScope(TPrototype& proto) : FProto(proto) {}
  ~TArgumentScope() {
    for (TParam& param : FProto.Params) {
      if (param.Record.ParamType == vtString) std::string().swap(param.Record.StrValue);
    }
  }
  TArgumentScope(const TArgumentScope&) = delete;
  TArgumentScope& operator=(const TArgumentScope&) = delete;

 private:
  TPrototype& FProto;
};

// The "(" that opens and the ")" that closes an argument list; an error names the token found instead,
// whether the call stands in an expression or is a statement of its own.
void ExpectBracket(TKRVParser& p, std::string_view bracket) {
  if (p.Token() != bracket) ThrowScriptAt(p.Spot(), MessageId::Syntax, p.Token());
  p.Next();
}

// The catalogue's function for Proto's Index, run on the bound arguments. A built-in that no row
// serves with this result type is an error naming the current token.
template <class TResult>
TResult RunBuiltIn(const TKorvo& k, const TKRVParser& P, const TPrototype& Proto) {
  const TBuiltIn* row = FindBuiltIn(Proto.Index);
  const TBuiltInFunction<TResult> function = row != nullptr ? BuiltInFunction<TResult>(*row) : nullptr;
  if (function == nullptr) {
    ThrowScript(std::is_same_v<TResult, TNoValue> ? MessageId::NoBuiltinProc : MessageId::NoBuiltinFunc, P.Token());
  }
  return function(k, Proto.Params);
}

// The host's event for a routine with this result type. Err_CD is preset to -1, so a missing or
// silent handler is a failure.
template <class TResult>
TResult RunHostRoutine(TKorvo& k, const std::string& Name, const TPrototype& Proto) {
  std::int32_t err = -1;
  TResult result{};
  if constexpr (std::is_same_v<TResult, TNoValue>) {
    if (k.ProcParam) k.ProcParam(Name, Proto.Index, Proto.Params, err);
  } else if constexpr (std::is_same_v<TResult, std::int64_t>) {
    if (k.IntFuncParam) k.IntFuncParam(Name, Proto.Index, Proto.Params, err, result);
  } else if constexpr (std::is_same_v<TResult, double>) {
    if (k.RealFuncParam) k.RealFuncParam(Name, Proto.Index, Proto.Params, err, result);
  } else {
    if (k.StrFuncParam) k.StrFuncParam(Name, Proto.Index, Proto.Params, err, result);
  }
  if (err != 0) k.RaiseHostError(err);
  // An infinity or NaN from the host is reported like one the engine would have made, and so is a
  // string past the limit.
  if constexpr (std::is_same_v<TResult, double>) result = CheckedReal(result);
  if constexpr (std::is_same_v<TResult, std::string>) CheckStringLength(result.size(), k.MaxStringLength());
  return result;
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
    // Evaluated by a parser of its own.
    const TText text = ReadArgumentText(P);
    switch (Proto.Params[i].Record.ParamType) {
      case vtInteger:
        values[i].Int = EvalIntegerPart(text);
        break;
      case vtReal:
        values[i].Real = EvalRealPart(text);
        break;
      default:
        values[i].Str = EvalStringPart(text);
        CutAtNul(values[i].Str);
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

// Call -> Name ["(" Argument {"," Argument} ")"]
template <class TResult>
TResult TKorvo::CallRoutine(TKRVParser& P, const std::string& Name, TPrototype& Proto, const char* At) {
  const bool has_params = !Proto.Params.empty();
  if (has_params) ExpectBracket(P, "(");
  TResult result = [&] {
    const TArgumentScope scope(Proto);
    BindArguments(P, Proto);
    // What the routine raises, the host's error report included, is the call's, at the routine's name.
    try {
      return Proto.BuiltIn ? RunBuiltIn<TResult>(*this, P, Proto) : RunHostRoutine<TResult>(*this, Name, Proto);
    } catch (EKorvoBase& e) {
      e.MarkSpot(At);
      throw;
    }
  }();
  if (has_params) ExpectBracket(P, ")");
  return result;
}

template TNoValue TKorvo::CallRoutine<TNoValue>(TKRVParser&, const std::string&, TPrototype&, const char*);
template std::int64_t TKorvo::CallRoutine<std::int64_t>(TKRVParser&, const std::string&, TPrototype&, const char*);
template double TKorvo::CallRoutine<double>(TKRVParser&, const std::string&, TPrototype&, const char*);
template std::string TKorvo::CallRoutine<std::string>(TKRVParser&, const std::string&, TPrototype&, const char*);

}  // namespace korvo
