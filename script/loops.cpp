// FOR, WHILE and REPEAT. Loop control travels through the run flags: BREAK, CONTINUE and EXIT set
// them, every statement list stops at them, and the innermost loop decides what they mean.
#include <cstdint>
#include <string>
#include <vector>

#include "script/korvo.h"
#include "script/statement_scanner.h"

namespace korvo {

// One pass of a loop body; false once BREAK or EXIT ends the loop. CONTINUE ends only the pass.
bool TKorvo::RunLoopBody(const std::vector<TText>& Body) {
  FContinue = false;
  RunSplitStatements(Body);
  return !(FExit || FBreak);
}

// BREAK and CONTINUE belong to the innermost loop and end with it; EXIT goes on outwards.
void TKorvo::EndLoop() {
  FBreak = false;
  FContinue = false;
}

// For -> "FOR" Variable ":=" Start ("TO"|"DOWNTO") End "DO" Branch
void TKorvo::RunFor(TKRVParser& P) {
  const TLoopScope loop(*this);
  P.Next();
  TVarRecord* var = FVarList.Lookup(P.Token());
  if (var == nullptr || var->VarType != vtInteger || var->ReadOnly) ThrowScript(MessageId::Syntax, "for");
  const TText header = ReadUntilText(P, {"TO", "DOWNTO"});
  if (header.View().find(":=") == std::string_view::npos || P.Kind() == tkEOF) ThrowScript(MessageId::Syntax, "for");
  const bool down = !P.Is("TO");
  P.Next();
  // The initial assignment is an ordinary statement, write event of a host object included.
  RunStatementsPart(header);
  // Counting is done in 32 bits; the count is fixed here, before the first iteration.
  const auto start = static_cast<std::uint32_t>(var->IntValue);
  const TText end_text = ReadUntilText(P, {"DO"});
  if (P.Kind() == tkEOF) ThrowScript(MessageId::Syntax, "for");
  P.Next();
  const auto stop = static_cast<std::uint32_t>(EvalIntegerPart(end_text));
  const TText body_text = ReadBranchText(P, false);
  RunCounted(*var, start, stop, down, SplitStatements(body_text));
}

void TKorvo::RunCounted(TVarRecord& Var, std::uint32_t start, std::uint32_t stop, bool down,
                        const std::vector<TText>& body) {
  TVarRecord* var = &Var;
  const auto signed_start = static_cast<std::int32_t>(start);
  const auto signed_stop = static_cast<std::int32_t>(stop);
  if (down ? signed_stop <= signed_start : signed_stop >= signed_start) {
    // A full 32-bit range wraps the count to 0, which the loop below reads as 2^32 iterations.
    std::uint32_t count = down ? start - stop + 1u : stop - start + 1u;
    std::uint32_t i = start;
    do {
      // Per-iteration writes go straight to the record and raise no host event.
      var->IntValue = static_cast<std::int32_t>(i);
      if (!RunLoopBody(body)) break;
      i = down ? i - 1u : i + 1u;
      --count;
    } while (count != 0);
  }
  EndLoop();
}

// While -> "WHILE" Condition "DO" Branch
void TKorvo::RunWhile(TKRVParser& P) {
  const TLoopScope loop(*this);
  P.Next();
  const TText condition = ReadUntilText(P, {"DO"});
  if (P.Kind() == tkEOF) ThrowScript(MessageId::Syntax, "while");
  P.Next();
  const TText body_text = ReadBranchText(P, false);
  const std::vector<TText> body = SplitStatements(body_text);
  while (EvalIntegerPart(condition) != 0) {
    if (!RunLoopBody(body)) break;
  }
  EndLoop();
}

// Repeat -> "REPEAT" StatementList "UNTIL" Condition
void TKorvo::RunRepeat(TKRVParser& P) {
  const TLoopScope loop(*this);
  const TText body_text = ReadBranchText(P, true);
  const std::vector<TText> body = SplitStatements(body_text);
  P.Accept("UNTIL");
  const TText condition = ReadUntilText(P, {";"});
  P.Next();
  for (;;) {
    if (!RunLoopBody(body)) break;
    if (EvalIntegerPart(condition) != 0) break;
  }
  EndLoop();
}

}  // namespace korvo
