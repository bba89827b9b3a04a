// Execute: one run of Source. Host prototypes and the script's VAR variables are declared afresh,
// the source is rebuilt into the program text, and the main block goes to the statement executor.
#include <string>
#include <vector>

#include "script/korvo.h"

namespace korvo {
namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

// Clears the running mark and releases the program parser however Execute ends.
class TRunScope {
 public:
  TRunScope(bool& Running, std::unique_ptr<TKRVParser>& Parser) : FRunning(Running), FParser(Parser) {
    FRunning = true;
  }
  ~TRunScope() {
    FParser.reset();
    FRunning = false;
  }
  TRunScope(const TRunScope&) = delete;
  TRunScope& operator=(const TRunScope&) = delete;

 private:
  bool& FRunning;
  std::unique_ptr<TKRVParser>& FParser;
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
    while (!line.empty() && IsBlankOrControl(line.back())) line.pop_back();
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
  const TRunScope scope(FRunning, FParser);

  FBreak = false;
  FContinue = false;
  FExit = false;
  RemoveUnless(FVarList, [](const TVarRecord& v) { return v.HostDefined; });
  RemoveUnless(FFuncList, [](const TPrototype& p) { return p.BuiltIn; });
  RemoveUnless(FProcList, [](const TPrototype& p) { return p.BuiltIn; });
  for (const std::string& line : FDeclarePrototype) {
    const std::string_view trimmed = Trim(line);
    if (!trimmed.empty()) DeclareRoutine(trimmed, false);
  }

  // The program text lives here for the whole run; the main block is a view into it.
  const std::string program = PrepareSource(FSource);
  FParser = std::make_unique<TKRVParser>(program);
  TKRVParser& P = *FParser;
  bool hasVar = false;
  if (P.Is("VAR")) {
    hasVar = true;
    P.Next();
    do {
      DeclareVarGroup(P);
    } while (!P.Is("BEGIN") && P.Kind() != tkEOF);
  }
  const auto blockStart = static_cast<std::size_t>(P.TokenPos());
  std::int64_t lastEnd = -1;
  for (; P.Kind() != tkEOF; P.Next()) {
    if (P.Is("END")) lastEnd = P.TokenPos();
  }
  std::string_view block = program;
  if (hasVar) {
    if (lastEnd < 0) ThrowScript(msg::kMissingEnd, "Block");
    block = block.substr(blockStart, static_cast<std::size_t>(lastEnd) - blockStart);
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
  std::uint8_t type = vtInteger;
  if (P.Is("INTEGER")) {
    type = vtInteger;
  } else if (P.Is("REAL")) {
    type = vtReal;
  } else if (P.Is("STRING")) {
    type = vtString;
  } else {
    ThrowScript(msg::kSyntax, P.Token());
  }
  for (std::string& name : names) {
    auto record = std::make_unique<TVarRecord>();
    record->VarType = type;
    FVarList.Add(std::move(name), std::move(record));
  }
  P.Next();
  if (P.Token() != ";") ThrowScript(msg::kSyntax, P.Token());
  P.Next();
}

}  // namespace korvo
