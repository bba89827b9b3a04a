// FOR, WHILE and REPEAT. Loop control travels through the run flags: BREAK, CONTINUE and EXIT set
// them, every statement list stops at them, and the innermost loop decides what they mean.
#include <string>

#include "script/korvo.h"

namespace korvo {

// For -> "FOR" Variable ":=" Start ("TO"|"DOWNTO") End "DO" Branch
void TKorvo::RunFor(TKRVParser& P) {
  P.Next();
  TVarRecord* var = FVarList.Lookup(P.Token());
  if (var == nullptr || var->VarType != vtInteger || var->ReadOnly) ThrowScript(msg::kSyntax, "for");
  const std::string header = ReadUntil(P, {"TO", "DOWNTO"});
  if (header.find(":=") == std::string::npos || P.Kind() == tkEOF) ThrowScript(msg::kSyntax, "for");
  const bool down = !P.Is("TO");
  P.Next();
  // The initial assignment is an ordinary statement, write event of a host object included.
  RunStatements(header);
  // Counting is done in 32 bits; the count is fixed here, before the first iteration.
  const auto start = static_cast<std::uint32_t>(var->IntValue);
  const std::string endText = ReadUntil(P, {"DO"});
  if (P.Kind() == tkEOF) ThrowScript(msg::kSyntax, "for");
  P.Next();
  const auto stop = static_cast<std::uint32_t>(EvalInteger(endText));
  const std::string body = ReadBranch(P);

  const auto signedStart = static_cast<std::int32_t>(start);
  const auto signedStop = static_cast<std::int32_t>(stop);
  if (down ? signedStop <= signedStart : signedStop >= signedStart) {
    // A full 32-bit range wraps the count to 0, which the loop below reads as 2^32 iterations.
    std::uint32_t count = down ? start - stop + 1u : stop - start + 1u;
    std::uint32_t i = start;
    do {
      // Per-iteration writes go straight to the record and raise no host event.
      var->IntValue = static_cast<std::int32_t>(i);
      FContinue = false;
      RunStatements(body);
      if (FExit || FBreak) break;
      i = down ? i - 1u : i + 1u;
      --count;
    } while (count != 0);
  }
  FBreak = false;
  FContinue = false;
}

// While -> "WHILE" Condition "DO" Branch
void TKorvo::RunWhile(TKRVParser& P) {
  P.Next();
  const std::string condition = ReadUntil(P, {"DO"});
  if (P.Kind() == tkEOF) ThrowScript(msg::kSyntax, "while");
  P.Next();
  const std::string body = ReadBranch(P);
  while (EvalInteger(condition) != 0) {
    FContinue = false;
    RunStatements(body);
    if (FExit || FBreak) break;
  }
  FBreak = false;
  FContinue = false;
}

// Repeat -> "REPEAT" StatementList "UNTIL" Condition
void TKorvo::RunRepeat(TKRVParser& P) {
  const std::string body = ReadBranch(P, true);
  P.Accept("UNTIL");
  const std::string condition = ReadUntil(P, {";"});
  P.Next();
  for (;;) {
    FContinue = false;
    RunStatements(body);
    if (FExit || FBreak) break;
    if (EvalInteger(condition) != 0) break;
  }
  FBreak = false;
  FContinue = false;
}

}  // namespace korvo
