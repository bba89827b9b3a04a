// Procedure-call statements: the built-ins ProcessMessages and Sleep, and host procedures served by
// the ProcParam event.
#include <chrono>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/message_pump.h"
#include "script/korvo.h"
#include "script/statement_scanner.h"

namespace korvo {
namespace {

// The STRING argument copies live only for the duration of one call, however it ends.
class TStringArgumentRelease {
 public:
  explicit TStringArgumentRelease(TParamList& Params) : FParams(Params) {}
  ~TStringArgumentRelease() {
    for (TParam& param : FParams) {
      if (param.Record.ParamType == vtString) std::string().swap(param.Record.StrValue);
    }
  }
  TStringArgumentRelease(const TStringArgumentRelease&) = delete;
  TStringArgumentRelease& operator=(const TStringArgumentRelease&) = delete;

 private:
  TParamList& FParams;
};

}  // namespace

// ProcedureCall -> Name ["(" Argument {"," Argument} ")"]
void TKorvo::CallProcedure(TKRVParser& P, const std::string& Name) {
  // Prototype records stay where they are while a script runs: only Execute deletes them, and a
  // nested Execute is refused.
  TPrototype* proto = FProcList.Lookup(Name);
  if (proto == nullptr) ThrowScript(msg::kSyntax, Name);
  const std::size_t count = proto->Params.size();
  if (count > 0) {
    if (P.Token() != "(") ThrowScript(msg::kSyntax, P.Token());
    P.Next();
  }
  const TStringArgumentRelease release(proto->Params);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string text = ReadArgumentText(P);
    TParamRecord& record = proto->Params[i].Record;
    switch (record.ParamType) {
      case vtInteger:
        record.IntValue = EvalInteger(text);
        break;
      case vtReal:
        record.RealValue = EvalReal(text);
        break;
      case vtString: {
        std::string value = EvalString(text);
        if (const auto nul = value.find('\0'); nul != std::string::npos) value.resize(nul);
        record.StrValue = std::move(value);
        break;
      }
      default:
        break;
    }
    if (i + 1 < count) P.Next();
  }

  if (proto->BuiltIn) {
    switch (proto->Index) {
      case 1:
        if (FServices.Messages != nullptr) FServices.Messages->ProcessMessages();
        break;
      case 2: {
        const auto ms = count > 0 ? static_cast<std::uint32_t>(proto->Params[0].Record.IntValue) : 0u;
        if (FServices.Clock != nullptr) {
          FServices.Clock->Sleep(ms);
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        break;
      }
      default:
        ThrowScript(msg::kNoBuiltinProc, P.Token());
    }
  } else {
    std::int32_t errCd = -1;
    if (ProcParam) ProcParam(Name, proto->Index, proto->Params, errCd);
    if (errCd != 0) RaiseHostError(errCd);
  }

  if (count > 0) {
    if (P.Token() != ")") ThrowScript(msg::kSyntax, P.Token());
    P.Next();
  }
}

}  // namespace korvo
