// Execute: one run of Source. Host prototypes and the script's VAR variables are declared afresh,
// the source is rebuilt into the program text, and the main block goes to the statement executor.
#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "script/error_place.h"
#include "script/kept_forms.h"
#include "script/korvo.h"
#include "script/statement_scanner.h"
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

// One token of the program text and where it came from: its offset in the program, its length, its
// line in Source (0-based) and its offset in that line.
struct TTokenOrigin {
  std::size_t Program;
  std::size_t Length;
  std::size_t Line;
  std::size_t Column;
};

// PrepareSource, noting every token's origin in Origins when given.
std::string BuildProgram(const TStrings& Lines, std::vector<TTokenOrigin>* Origins) {
  std::string program;
  std::string line;
  for (std::size_t index = 0; index < Lines.size(); ++index) {
    const std::string& source = Lines[index];
    line.clear();
    TKRVParser P(source);
    for (; P.Kind() != tkEOF; P.Next()) {
      if (P.Kind() == tkComment) continue;
      if (Origins != nullptr) {
        Origins->push_back(
            {program.size() + line.size(), P.Token().size(), index, static_cast<std::size_t>(P.TokenPos())});
      }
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

template <class Record, class Keep>
void RemoveUnless(TSortedTable<Record>& Table, Keep keep) {
  for (std::size_t at = Table.Count(); at-- > 0;) {
    if (!keep(Table.Item(at))) Table.Delete(at);
  }
}

}  // namespace

std::string TKorvo::PrepareSource(const TStrings& Lines) { return BuildProgram(Lines, nullptr); }

TTextPlace TKorvo::SourcePlace(const TStrings& Lines, std::string_view Program, std::size_t Offset,
                               tavrel::platform::CodePage CodePage) {
  std::vector<TTokenOrigin> origins;
  if (BuildProgram(Lines, &origins) != Program || origins.empty()) return {};
  // The last token that starts at or before Offset; a byte after its end (the blank, the line end, the
  // end of the text) stands for the end of that token.
  auto after = std::upper_bound(origins.begin(), origins.end(), Offset,
                                [](std::size_t at, const TTokenOrigin& o) { return at < o.Program; });
  const TTokenOrigin& token = after == origins.begin() ? origins.front() : *std::prev(after);
  const std::string& line = Lines[token.Line];
  const std::size_t into = std::min(Offset >= token.Program ? Offset - token.Program : 0, token.Length);
  const std::size_t offset = std::min(token.Column + into, line.size());
  return {static_cast<std::uint32_t>(token.Line + 1), ColumnAt(line, offset, CodePage),
          static_cast<std::uint32_t>(offset)};
}

// Program -> ["VAR" VarGroup {VarGroup}] Block
void TKorvo::Execute() {
  // A host event that calls Execute again would delete the variables and prototypes that the running
  // script holds; such a call is refused and leaves the tables as they are.
  if (FRunning || FNesting > 0) ThrowScript(MessageId::Reentrant);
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

  // The program text lives here for the whole run; every text the run cuts out of it is a view into it,
  // so an error's spot is a byte of it, and the spot becomes a place in Source before the text goes.
  const std::string program = PrepareSource(FSource);
  // The forms read from the program live as long as its text, and no longer.
  struct TFormsScope {
    TKorvo& K;
    ~TFormsScope() {
      K.FForms.reset();
      K.FProgram = {};
    }
  } const forms_scope{*this};
  FProgram = program;
  try {
    RunMainBlock(program);
  } catch (EKorvoBase& e) {
    const std::optional<std::size_t> offset = SpotOffset(e, program);
    e.ClearSpot();
    if (offset && !e.Place().InSource.Known()) {
      try {
        e.Place().InSource = SourcePlace(FSource, program, *offset, FServices.CodePage);
      } catch (const std::bad_alloc&) {
        // No memory left to find the place: the error goes without one.
      }
    }
    throw;
  }
}

// Program -> ["VAR" VarGroup {VarGroup}] Block, on the program text.
void TKorvo::RunMainBlock(std::string_view program) {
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
    // Placed at the block that has no END.
    if (last_end < 0) ThrowScriptAt(program.data() + block_start, MessageId::MissingEnd, "Block");
    block = block.substr(block_start, static_cast<std::size_t>(last_end) - block_start);
  }
  RunStatementsPart(TText(block));
}

// VarGroup -> Name {"," Name} ":" ("INTEGER"|"REAL"|"STRING") ";"
void TKorvo::DeclareVarGroup(TKRVParser& P) {
  std::vector<std::string> names;
  for (;;) {
    if (P.Kind() != tkIdent) ThrowScriptAt(P.Spot(), MessageId::Syntax, P.Token());
    std::string name = P.TokenText();
    // A name repeated inside the group would otherwise be entered twice.
    bool repeated = FVarList.Find(name).has_value();
    for (const std::string& earlier : names) repeated = repeated || EqualsIgnoreCase(earlier, name);
    if (repeated) ThrowScriptAt(P.Spot(), MessageId::DuplicateVar, name);
    names.push_back(std::move(name));
    P.Next();
    if (!P.Accept(",")) break;
  }
  if (!P.Accept(":")) ThrowScriptAt(P.Spot(), MessageId::Syntax, P.Token());
  const int type = TypeName(P);
  if (type < 0) ThrowScriptAt(P.Spot(), MessageId::Syntax, P.Token());
  for (std::string& name : names) {
    auto record = std::make_unique<TVarRecord>();
    record->VarType = static_cast<std::uint8_t>(type);
    FVarList.Add(std::move(name), std::move(record));
  }
  P.Next();
  if (P.Token() != ";") ThrowScriptAt(P.Spot(), MessageId::Syntax, P.Token());
  P.Next();
}

}  // namespace korvo
