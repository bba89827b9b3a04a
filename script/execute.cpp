// Execute: one run of Source. Host prototypes and the script's VAR variables are declared afresh,
// the source is rebuilt into the program text, and the main block goes to the statement executor.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "script/korvo.h"
#include "script/trim.h"
#include "script/type_name.h"

namespace korvo {
namespace {

// Clears the running mark however Execute ends.
class TRunScope {
 public:
  explicit TRunScope(bool& Running) : FRunning(Running) { FRunning = true; }
  ~TRunScope() { FRunning = false; }
  TRunScope(const TRunScope&) = delete;
  TRunScope& operator=(const TRunScope&) = delete;

 private:
  bool& FRunning;
};

template <class Record, class Keep>
void RemoveUnless(TSortedTable<Record>& Table, Keep keep) {
  for (std::size_t at = Table.Count(); at-- > 0;) {
    if (!keep(Table.Item(at))) Table.Delete(at);
  }
}

}  // namespace

std::string TKorvo::PrepareSource(const TStrings& Lines) {
  std::string program;
  std::string line;
  for (const std::string& source : Lines) {
    line.clear();
    TKRVParser P(source);
    for (; P.Kind() != tkEOF; P.Next()) {
      if (P.Kind() == tkComment) continue;
      line += P.Token();
      line += ' ';
    }
    line.resize(TrimRightBlanks(line).size());
    if (line.empty()) continue;
    program += line;
    program += "\r\n";
  }
  return program;
}

// Program -> ["VAR" VarGroup {VarGroup}] Block
void TKorvo::Execute() {
  // A host event that calls Execute again would delete the variables and prototypes that the running
  // script holds; such a call is refused and leaves the tables as they are.
  if (FRunning || FNesting > 0) ThrowScript(msg::kReentrant);
  const TRunScope scope(FRunning);
  // Memory that runs out anywhere in the run ends it with the platform's message.
  try {
    RunProgram();
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
}

void TKorvo::RunProgram() {
  FBreak = false;
  FContinue = false;
  FExit = false;
  RemoveUnless(FVarList, [](const TVarRecord& v) { return v.HostDefined; });
  RemoveUnless(FFuncList, [](const TPrototype& p) { return p.BuiltIn; });
  RemoveUnless(FProcList, [](const TPrototype& p) { return p.BuiltIn; });
  for (const std::string& line : FDeclarePrototype) {
    const std::string_view trimmed = TrimBlanks(line);
    if (!trimmed.empty()) DeclareRoutine(trimmed, false);
  }

  // The program text lives here for the whole run; the main block is a view into it.
  const std::string program = PrepareSource(FSource);
  TKRVParser P(program);
  bool has_var = false;
  if (P.Is("VAR")) {
    has_var = true;
    P.Next();
    do {
      DeclareVarGroup(P);
    } while (!P.Is("BEGIN") && P.Kind() != tkEOF);
  }
  const auto block_start = static_cast<std::size_t>(P.TokenPos());
  std::int64_t last_end = -1;
  for (; P.Kind() != tkEOF; P.Next()) {
    if (P.Is("END")) last_end = P.TokenPos();
  }
  std::string_view block = program;
  if (has_var) {
    if (last_end < 0) ThrowScript(msg::kMissingEnd, "Block");
    block = block.substr(block_start, static_cast<std::size_t>(last_end) - block_start);
  }
  RunStatements(block);
}

// VarGroup -> Name {"," Name} ":" ("INTEGER"|"REAL"|"STRING") ";"
void TKorvo::DeclareVarGroup(TKRVParser& P) {
  std::vector<std::string> names;
  for (;;) {
    if (P.Kind() != tkIdent) ThrowScript(msg::kSyntax, P.Token());
    std::string name = P.TokenText();
    // A name repeated inside the group would otherwise be entered twice.
    bool repeated = FVarList.Find(name).has_value();
    for (const std::string& earlier : names) repeated = repeated || EqualsIgnoreCase(earlier, name);
    if (repeated) ThrowScript(msg::kDuplicateVar, name);
    names.push_back(std::move(name));
    P.Next();
    if (!P.Accept(",")) break;
  }
  if (!P.Accept(":")) ThrowScript(msg::kSyntax, P.Token());
  const int type = TypeName(P);
  if (type < 0) ThrowScript(msg::kSyntax, P.Token());
  for (std::string& name : names) {
    auto record = std::make_unique<TVarRecord>();
    record->VarType = static_cast<std::uint8_t>(type);
    FVarList.Add(std::move(name), std::move(record));
  }
  P.Next();
  if (P.Token() != ";") ThrowScript(msg::kSyntax, P.Token());
  P.Next();
}

}  // namespace korvo
