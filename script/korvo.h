#pragma once
// TKorvo: the script interpreter as one reusable component. A host fills Define, Source and
// DeclarePrototype, publishes variables, serves host routines and objects through the events, and
// calls Execute as often as it likes. Statements and expressions run straight from their text.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "script/error_place.h"
#include "script/errors.h"
#include "script/krv_parser.h"
#include "script/string_limit.h"
#include "script/tables.h"

namespace tavrel::platform {
class ProcessLauncher;
class Dialogs;
class Collator;
class MessagePump;
class Clock;
}  // namespace tavrel::platform

namespace korvo {

class TText;
class TIntProgram;
struct TStatementForm;
class TKeptForms;
// The lines of a list property: Define, Source, DeclarePrototype.
using TStrings = std::vector<std::string>;

// Event types. Err_CD is preset to -1 by the engine; a handler that succeeds sets it to 0.
using TProcParam = std::function<void(const std::string& ProcName, std::int32_t Index, const TParamList& Argument,
                                      std::int32_t& Err_CD)>;
using TIntFuncParam = std::function<void(const std::string& FuncName, std::int32_t Index, const TParamList& Argument,
                                         std::int32_t& Err_CD, std::int64_t& ResultValue)>;
using TRealFuncParam = std::function<void(const std::string& FuncName, std::int32_t Index, const TParamList& Argument,
                                          std::int32_t& Err_CD, double& ResultValue)>;
using TStrFuncParam = std::function<void(const std::string& FuncName, std::int32_t Index, const TParamList& Argument,
                                         std::int32_t& Err_CD, std::string& ResultValue)>;
using TErrorProc = std::function<void(std::int32_t Error_CD, std::string& Err_Message)>;
// GS_Mode: 0 read, 1 write.
using TIntObjParam = std::function<void(const std::string& ObjName, std::int32_t Index, std::uint8_t GS_Mode,
                                        std::int32_t& Err_CD, std::int64_t& Value)>;
using TRealObjParam = std::function<void(const std::string& ObjName, std::int32_t Index, std::uint8_t GS_Mode,
                                         std::int32_t& Err_CD, double& Value)>;
using TStrObjParam = std::function<void(const std::string& ObjName, std::int32_t Index, std::uint8_t GS_Mode,
                                        std::int32_t& Err_CD, std::string& Value)>;

// Operating-system services the built-ins need. A missing service gives the failure value of its
// built-in (Exec 0, Shell 0, MessageBox 0, InputBox its default text); CompareStr without a collator
// compares bytes; ProcessMessages without a pump does nothing; Sleep without a clock uses the
// standard library. Cancelled, when set, is asked at every statement boundary and after every wait
// of a built-in (Sleep, Exec, the dialogs); true ends the run with ERunCancelled. It must be cheap.
struct TKorvoServices {
  tavrel::platform::ProcessLauncher* Processes = nullptr;
  tavrel::platform::Dialogs* Dialogs = nullptr;
  tavrel::platform::Collator* Collator = nullptr;
  tavrel::platform::MessagePump* Messages = nullptr;
  tavrel::platform::Clock* Clock = nullptr;
  tavrel::platform::CodePage CodePage = tavrel::platform::CodePage::Utf8;
  std::function<bool()> Cancelled;
};

// Deepest nesting of parenthesised expressions, calls and statement lists before the run ends with
// MessageId::TooDeep instead of exhausting the stack.
inline constexpr int kMaxNesting = 200;

class TKorvo {
 public:
  explicit TKorvo(TKorvoServices services = {});
  ~TKorvo();
  TKorvo(const TKorvo&) = delete;
  TKorvo& operator=(const TKorvo&) = delete;

  // Published list properties (assigning copies the caller's lines).
  TStrings& Define() { return FDefine; }
  TStrings& Source() { return FSource; }
  TStrings& DeclarePrototype() { return FDeclarePrototype; }
  const TStrings& Define() const { return FDefine; }

  // Published events; any may be left empty.
  TProcParam ProcParam;
  TIntFuncParam IntFuncParam;
  TRealFuncParam RealFuncParam;
  TStrFuncParam StrFuncParam;
  TErrorProc ErrorProc;
  TIntObjParam IntObjParam;
  TRealObjParam RealObjParam;
  TStrObjParam StrObjParam;

  // Host operations on variables.
  void AddIntVarEx(std::string_view Name, bool ReadOnly, std::int64_t Value, bool IsObject, std::int32_t Index);
  void AddIntVar(std::string_view Name, bool ReadOnly, std::int64_t Value);
  bool SetIntVar(std::string_view Name, std::int64_t Value);
  void AddStrVarEx(std::string_view Name, std::string_view Text, bool ReadOnly, bool IsObject, std::int32_t Index);
  void AddStrVar(std::string_view Name, std::string_view Text, bool ReadOnly);
  std::string GetStrVar(std::string_view Name) const;
  bool SetStrVar(std::string_view Name, std::string_view Text);

  // Declares one routine from a prototype line.
  void DeclareRoutine(std::string_view Line, bool BuiltIn);
  // Runs Source once.
  void Execute();

  // Expression evaluation from a text of the host's. An error's place is counted in Text
  // (TScriptPlace::InRunText), and, when a host event does this while Execute runs, also given as the
  // place in Source where the script stood.
  std::int64_t EvalInteger(std::string_view Text);
  double EvalReal(std::string_view Text);
  std::string EvalString(std::string_view Text);
  // Runs a statement list of the host's, its errors placed like EvalInteger's.
  void RunStatements(std::string_view Text);

  // Turns a host event's non-zero Err_CD into the script error through ErrorProc.
  [[noreturn]] void RaiseHostError(std::int32_t Err_CD);

  // Read access to the tables, for hosts and tests.
  const TVarList& VarList() const { return FVarList; }
  const TRoutineList& ProcList() const { return FProcList; }
  const TRoutineList& FuncList() const { return FFuncList; }
  const TKorvoServices& Services() const { return FServices; }
  // Whether Execute keeps what it has read (statement lists, statement forms, compiled expressions) for
  // the next turn of a loop; on by default. Off, every text is read again each time it runs; the results
  // are the same either way, which tests compare.
  void SetKeptForms(bool Keep) { FKeepForms = Keep; }
  // Counts one running loop for as long as it lives.
  struct TLoopScope {
    explicit TLoopScope(TKorvo& K) : FK(K) { ++FK.FLoops; }
    ~TLoopScope() { --FK.FLoops; }
    TLoopScope(const TLoopScope&) = delete;
    TLoopScope& operator=(const TLoopScope&) = delete;
    TKorvo& FK;
  };
  // Throws ERunCancelled when the host asks for the run to end.
  void ThrowIfCancelled() const {
    if (FServices.Cancelled && FServices.Cancelled()) throw ERunCancelled();
  }

  // The longest string a run may build: kMaxStringLength unless the host sets another. A string that
  // would grow past it ends the run with MessageId::StringTooLong.
  std::size_t MaxStringLength() const { return FMaxStringLength; }
  void SetMaxStringLength(std::size_t Length) { FMaxStringLength = Length; }

  // Builds the program text: each line's tokens without comments, one blank apart, lines joined by CR LF.
  static std::string PrepareSource(const TStrings& Lines);
  // Where the byte at Offset of PrepareSource(Lines) came from in Lines: the line's place in Lines (Line
  // is the index + 1) and the column in it, counted in characters of CodePage. A byte between tokens
  // belongs to the end of the token before it. Nothing when Program is not PrepareSource(Lines).
  static TTextPlace SourcePlace(const TStrings& Lines, std::string_view Program, std::size_t Offset,
                                tavrel::platform::CodePage CodePage);

 private:
  friend class TNestingGuard;

  // The evaluators and the statement executor over a part of the text being run: Text is a view into
  // it, so an error raised inside is marked with its spot there.
  std::int64_t EvalIntegerPart(const TText& Text);
  double EvalRealPart(const TText& Text);
  std::string EvalStringPart(const TText& Text);
  void RunStatementsPart(const TText& Text);
  // Runs Run over a text of the host's; an error leaving it is placed in Text.
  template <class TRun>
  auto RunHostText(std::string_view Text, TRun Run) -> decltype(Run());

  // Expressions (integer family).
  int ExprType(const TKRVParser& P) const;
  // An expression of any family at P, its value as an integer.
  std::int64_t AnyTypeRelation(TKRVParser& P);
  std::int64_t IntRelation(TKRVParser& P);
  std::int64_t IntSum(TKRVParser& P);
  std::int64_t IntTerm(TKRVParser& P);
  std::int64_t IntFactor(TKRVParser& P);
  void ExpectRightParen(TKRVParser& P);
  // Real family.
  double RealRelation(TKRVParser& P);
  double RealSum(TKRVParser& P);
  double RealTerm(TKRVParser& P);
  double RealFactor(TKRVParser& P);
  // String family.
  std::string StrRelation(TKRVParser& P);
  std::string StrSum(TKRVParser& P);
  std::string StrFactor(TKRVParser& P);

  // Operands.
  std::int64_t IntOperand(TKRVParser& P);
  double RealOperand(TKRVParser& P);
  std::string StrOperand(TKRVParser& P);

  // Calls. Every call of a routine, from an expression of any family or from a statement, goes
  // through CallRoutine: P stands on the token after the routine's name and is left after the
  // closing ")" (or where it stood, for a routine without parameters). TResult is the result type the
  // caller takes, TNoValue for a procedure. Name is the name as stored in the routine's table; At is
  // the spot of the name as written, the place of an error the routine itself raises.
  template <class TResult>
  TResult CallRoutine(TKRVParser& P, const std::string& Name, TPrototype& Proto, const char* At);
  std::int64_t CallIntFunction(TKRVParser& P, const std::string& Name, TPrototype& Proto, const char* At) {
    return CallRoutine<std::int64_t>(P, Name, Proto, At);
  }
  double CallRealFunction(TKRVParser& P, const std::string& Name, TPrototype& Proto, const char* At) {
    return CallRoutine<double>(P, Name, Proto, At);
  }
  std::string CallStrFunction(TKRVParser& P, const std::string& Name, TPrototype& Proto, const char* At) {
    return CallRoutine<std::string>(P, Name, Proto, At);
  }
  void CallProcedure(TKRVParser& P, const std::string& Name, TPrototype& Proto, const char* At) {
    CallRoutine<TNoValue>(P, Name, Proto, At);
  }
  // Reads one argument text per parameter of Proto from P (which stands on the first argument) and
  // evaluates them left to right; only when all are evaluated are they stored into Proto's records,
  // so a call nested in a later argument cannot disturb the arguments of this call. Leaves P on the
  // token that ended the last argument.
  void BindArguments(TKRVParser& P, TPrototype& Proto);

  // CASE: whether a label list holds the selector.
  bool MatchCaseLabels(const TText& Labels, std::int64_t Selector);

  // Statements.
  void RunStatement(const TText& Text);
  // RunStatement on the statement's parser.
  void RunStatementAt(TKRVParser& P);
  // RunStatements on a list split beforehand, for loop bodies that run many times.
  void RunSplitStatements(const std::vector<TText>& List);
  void Assign(TKRVParser& P, TVarRecord& Var);
  void RunCompound(TKRVParser& P);
  void RunIf(TKRVParser& P);
  void RunCase(TKRVParser& P);
  void RunFor(TKRVParser& P);
  void RunWhile(TKRVParser& P);
  void RunRepeat(TKRVParser& P);
  bool RunLoopBody(const std::vector<TText>& Body);
  // The turns of a FOR loop from start to stop, counted in 32 bits, and its end.
  void RunCounted(TVarRecord& Var, std::uint32_t start, std::uint32_t stop, bool down, const std::vector<TText>& body);

  // Kept forms (script/kept_forms.cpp): whether Text is a piece of the program text this run keeps
  // forms for, and the forms themselves, built on first use; nullptr where the text path runs.
  bool KeepsForms(const TText& Text);
  const std::vector<TText>* KeptSplit(const TText& Text);
  const TIntProgram* KeptInteger(const TText& Text);
  const TStatementForm* KeptStatement(const TText& Text);
  std::unique_ptr<TStatementForm> ReadStatementForm(const TText& Text);
  void RunForm(const TStatementForm& Form);
  void EndLoop();

  TVarRecord& AddHostVar(std::string_view Name, bool ReadOnly, bool IsObject, std::int32_t Index, std::uint8_t VarType);

  // Execute's run: declarations afresh, then the main block.
  void RunProgram();
  // The VAR section and the main block of the program text.
  void RunMainBlock(std::string_view program);
  // Execute's VAR section.
  void DeclareVarGroup(TKRVParser& P);

  // The built-in catalogue, declared once by the constructor.
  void DeclareCatalogue();

  bool FBreak = false;
  bool FContinue = false;
  bool FExit = false;
  // The declared procedures and functions, built-in and host, under their upper-case names.
  TRoutineList FProcList;
  TRoutineList FFuncList;
  // The variables and constants of the host and of the running script.
  TVarList FVarList;
  TStrings FDefine;
  TStrings FSource;
  TStrings FDeclarePrototype;
  TKorvoServices FServices;
  std::size_t FMaxStringLength = kMaxStringLength;
  int FNesting = 0;
  // Set while Execute runs; a nested Execute from a host event is refused.
  bool FRunning = false;
  // What this run keeps of FProgram, its program text, and whether it keeps anything.
  bool FKeepForms = true;
  // Loops running: only a text read again pays for being kept.
  int FLoops = 0;
  std::string_view FProgram;
  std::unique_ptr<TKeptForms> FForms;
};

// Counts one level of nesting for as long as it lives; throws MessageId::TooDeep past kMaxNesting.
class TNestingGuard {
 public:
  explicit TNestingGuard(TKorvo& k) : FKorvo(k) {
    if (++FKorvo.FNesting > kMaxNesting) {
      --FKorvo.FNesting;
      ThrowScript(MessageId::TooDeep);
    }
  }
  ~TNestingGuard() { --FKorvo.FNesting; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;

 private:
  TKorvo& FKorvo;
};

template <class TRun>
auto TKorvo::RunHostText(std::string_view Text, TRun Run) -> decltype(Run()) {
  try {
    return Run();
  } catch (EKorvoBase& e) {
    PlaceInRunText(e, Text, FServices.CodePage);
    throw;
  }
}

// Text-to-integer rule: blanks, sign, "$"/"0x" hex or decimal, nothing after; fallback otherwise.
std::int64_t TextToInt(std::string_view Text, std::int64_t Default);
// Text-to-real rule; false when the text is no number or lies beyond the double range.
bool TextToReal(std::string_view Text, double& Value);
// The value of one string-literal token.
std::string DecodeStrLiteral(std::string_view TokenText);
// The general number format with 15 significant digits.
std::string FloatToStr(double Value);

}  // namespace korvo
