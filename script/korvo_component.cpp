// TKorvo's construction, destruction, the host operations on variables and the host error report.
#include <memory>
#include <string>
#include <string_view>

#include "script/cut_at_nul.h"
#include "script/kept_forms.h"
#include "script/korvo.h"

namespace korvo {

// A new host-defined record under Name; the duplicate-name error when the name is taken.
TVarRecord& TKorvo::AddHostVar(std::string_view Name, bool ReadOnly, bool IsObject, std::int32_t Index,
                               std::uint8_t VarType) {
  if (FVarList.Find(Name)) ThrowScript(MessageId::DuplicateVar, Name);
  auto rec = std::make_unique<TVarRecord>();
  rec->HostDefined = true;
  rec->ReadOnly = ReadOnly;
  rec->IsObject = IsObject;
  rec->Index = Index;
  rec->VarType = VarType;
  return FVarList.Add(std::string(Name), std::move(rec));
}

TKorvo::TKorvo(TKorvoServices services) : FServices(services) {
  AddIntVar("True", true, -1);
  AddIntVar("False", true, 0);
  AddStrVar("Nil", "", true);
  DeclareCatalogue();
}

TKorvo::~TKorvo() {
  // The lists first, then the routine tables, then the variables.
  FDeclarePrototype.clear();
  FSource.clear();
  FDefine.clear();
  FFuncList = TRoutineList();
  FProcList = TRoutineList();
  FVarList = TVarList();
}

void TKorvo::AddIntVarEx(std::string_view Name, bool ReadOnly, std::int64_t Value, bool IsObject, std::int32_t Index) {
  AddHostVar(Name, ReadOnly, IsObject, Index, vtInteger).IntValue = Value;
}

void TKorvo::AddIntVar(std::string_view Name, bool ReadOnly, std::int64_t Value) {
  AddIntVarEx(Name, ReadOnly, Value, false, 0);
}

bool TKorvo::SetIntVar(std::string_view Name, std::int64_t Value) {
  TVarRecord* rec = FVarList.Lookup(Name);
  if (rec == nullptr || rec->VarType != vtInteger || !rec->HostDefined) return false;
  rec->IntValue = Value;
  return true;
}

void TKorvo::AddStrVarEx(std::string_view Name, std::string_view Text, bool ReadOnly, bool IsObject,
                         std::int32_t Index) {
  AddHostVar(Name, ReadOnly, IsObject, Index, vtString).StrValue = std::string(UpToNul(Text));
}

void TKorvo::AddStrVar(std::string_view Name, std::string_view Text, bool ReadOnly) {
  AddStrVarEx(Name, Text, ReadOnly, false, 0);
}

std::string TKorvo::GetStrVar(std::string_view Name) const {
  const TVarRecord* rec = FVarList.Lookup(Name);
  if (rec == nullptr || rec->VarType != vtString || !rec->HostDefined) return {};
  return rec->StrValue;
}

bool TKorvo::SetStrVar(std::string_view Name, std::string_view Text) {
  TVarRecord* rec = FVarList.Lookup(Name);
  if (rec == nullptr || rec->VarType != vtString || !rec->HostDefined) return false;
  rec->StrValue = std::string(UpToNul(Text));
  return true;
}

void TKorvo::RaiseHostError(std::int32_t Err_CD) {
  std::string message;
  if (ErrorProc) ErrorProc(Err_CD, message);
  // The host alone words its errors: the message is used as it is, without a pattern.
  throw EScriptError(message);
}

}  // namespace korvo
