// The statement executor: statement lists run straight from their text, one statement parser per
// statement, with the call, assignment and keyword stages of the dispatch; compound, IF and CASE.
#include <string>
#include <vector>

#include "platform/message_pump.h"
#include "script/cut_at_nul.h"
#include "script/kept_forms.h"
#include "script/korvo.h"
#include "script/statement_scanner.h"

namespace korvo {

// StatementList -> [Statement] {";" [Statement]}
void TKorvo::RunStatements(std::string_view Text) {
  RunHostText(Text, [&] { RunStatementsPart(TText(Text)); });
}

void TKorvo::RunStatementsPart(const TText& Text) {
  if (const std::vector<TText>* list = KeptSplit(Text)) {
    RunSplitStatements(*list);
    return;
  }
  RunSplitStatements(SplitStatements(Text));
}

// Splitting is text work alone, so a loop splits its body once; everything else happens per run.
void TKorvo::RunSplitStatements(const std::vector<TText>& List) {
  TNestingGuard guard(*this);
  if (FServices.Messages != nullptr) FServices.Messages->ProcessMessages();
  // Also here, so that a loop whose body is empty can be stopped too.
  ThrowIfCancelled();
  for (const TText& statement : List) {
    if (FBreak || FContinue || FExit) return;
    RunStatement(statement);
    ThrowIfCancelled();
  }
}

// Statement -> Call | Variable ":=" Expression | KeywordStatement | ";"
void TKorvo::RunStatement(const TText& Text) {
  if (const TStatementForm* form = KeptStatement(Text)) {
    try {
      RunForm(*form);
    } catch (EKorvoBase& e) {
      e.MarkSpot(form->Start);
      throw;
    }
    return;
  }
  TKRVParser P(Text.View(), Text.Blanks());
  // An error that names no token of its own (a keyword's, a procedure's, nesting too deep) is placed
  // at the start of the statement.
  const char* start = P.Spot();
  try {
    RunStatementAt(P);
  } catch (EKorvoBase& e) {
    e.MarkSpot(start);
    throw;
  }
}

void TKorvo::RunStatementAt(TKRVParser& P) {
  if (P.Kind() != tkIdent) ThrowScript(MessageId::Syntax, P.Token());
  bool called = false;
  bool assigned = false;

  // Call stage. The name is copied: a host event may add routines and so move the table's names.
  if (const auto at = FProcList.Find(P.Token())) {
    const std::string name = FProcList.Name(*at);
    const char* name_at = P.Spot();
    P.Next();
    CallProcedure(P, name, FProcList.Item(*at), name_at);
    called = true;
  } else if (const auto fn = FFuncList.Find(P.Token())) {
    const std::string name = FFuncList.Name(*fn);
    TPrototype& proto = FFuncList.Item(*fn);
    const char* name_at = P.Spot();
    P.Next();
    switch (proto.ResultType) {
      case vtInteger:
        CallIntFunction(P, name, proto, name_at);
        break;
      case vtReal:
        CallRealFunction(P, name, proto, name_at);
        break;
      case vtString:
        CallStrFunction(P, name, proto, name_at);
        break;
      default:
        break;
    }
    called = true;
  }

  // Assignment stage.
  if (TVarRecord* var = FVarList.Lookup(P.Token())) {
    Assign(P, *var);
    assigned = true;
  }

  // Keyword stage. After an assignment the parser still stands on the expression, whose tokens are
  // not statements of their own, so the stage is skipped there.
  bool keyword = false;
  if (!assigned) {
    keyword = true;
    if (P.Token() == ";") {
      P.Next();
    } else if (P.Is("BEGIN")) {
      RunCompound(P);
    } else if (P.Is("BREAK")) {
      FBreak = true;
    } else if (P.Is("CONTINUE")) {
      FContinue = true;
    } else if (P.Is("EXIT")) {
      FExit = true;
    } else if (P.Is("IF")) {
      RunIf(P);
    } else if (P.Is("FOR")) {
      RunFor(P);
    } else if (P.Is("WHILE")) {
      RunWhile(P);
    } else if (P.Is("REPEAT")) {
      RunRepeat(P);
    } else if (P.Is("CASE")) {
      RunCase(P);
    } else {
      keyword = false;
    }
  }
  if (!called && !assigned && !keyword) ThrowScriptAt(P.Spot(), MessageId::Syntax, P.Token());
}

// Assignment -> Variable ":=" Expression
void TKorvo::Assign(TKRVParser& P, TVarRecord& Var) {
  const std::string_view written = P.Token();
  if (Var.ReadOnly) ThrowScriptAt(P.Spot(), MessageId::ReadOnly, written);
  P.Next();
  if (P.Token() != ":=") ThrowScriptAt(P.Spot(), MessageId::Syntax, P.Token());
  P.Next();
  const TText expression = RestOfText(P);
  // The old value goes only once the new one has been computed.
  switch (Var.VarType) {
    case vtInteger: {
      const std::int64_t value = EvalIntegerPart(expression);
      Var.IntValue = value;
      break;
    }
    case vtReal: {
      const double value = EvalRealPart(expression);
      Var.RealValue = value;
      break;
    }
    case vtString: {
      std::string value = EvalStringPart(expression);
      CutAtNul(value);
      Var.StrValue = std::move(value);
      break;
    }
    default:
      ThrowScriptAt(P.Spot(), MessageId::Syntax, P.Token());
  }
  if (!Var.IsObject) return;

  // Write event of a host object. Everything it needs is copied first; what the handler leaves in
  // Value or Err_CD is not read back.
  const auto at = FVarList.Find(written);
  const std::string obj_name = at ? FVarList.Name(*at) : std::string(written);
  std::int32_t err_cd = 0;
  switch (Var.VarType) {
    case vtInteger:
      if (IntObjParam) {
        std::int64_t value = Var.IntValue;
        IntObjParam(obj_name, Var.Index, 1, err_cd, value);
      }
      break;
    case vtReal:
      if (RealObjParam) {
        double value = Var.RealValue;
        RealObjParam(obj_name, Var.Index, 1, err_cd, value);
      }
      break;
    case vtString:
      if (StrObjParam) {
        std::string value = Var.StrValue;
        StrObjParam(obj_name, Var.Index, 1, err_cd, value);
      }
      break;
    default:
      break;
  }
}

// Compound -> "BEGIN" StatementList ["END"] [";"]
void TKorvo::RunCompound(TKRVParser& P) {
  const TText body = ReadBranchText(P, false);
  RunStatementsPart(body);
  P.Accept("END");
  if (P.Token() == ";") P.Next();
}

// If -> "IF" Condition "THEN" Branch ["ELSE" Branch]
void TKorvo::RunIf(TKRVParser& P) {
  P.Next();
  const TText condition = ReadUntilText(P, {"THEN"});
  P.Accept("THEN");
  if (P.Kind() == tkEOF) ThrowScript(MessageId::Syntax, "if");
  const TText then_text = ReadBranchText(P, false);
  P.Accept("END");
  const bool truth = EvalIntegerPart(condition) != 0;
  if (truth) RunStatementsPart(then_text);
  if (P.Accept("ELSE")) {
    const TText else_text = ReadBranchText(P, false);
    if (!truth) RunStatementsPart(else_text);
  }
  P.Accept("END");
  if (P.Token() == ";") P.Next();
}

// Case -> "CASE" Selector "OF" {Labels ":" Branch [";"]} ["ELSE" StatementList] "END" [";"]
void TKorvo::RunCase(TKRVParser& P) {
  bool matched = false;
  P.Next();
  const TText selector_text = ReadUntilText(P, {"OF"});
  if (P.Kind() == tkEOF) ThrowScript(MessageId::MissingOf, "case");
  P.Next();
  const std::int64_t selector = EvalIntegerPart(selector_text);
  for (;;) {
    const TText labels = ReadUntilText(P, {":"});
    if (P.Token() != ":") ThrowScript(MessageId::BadExpression, "case");
    P.Next();
    const TText branch = ReadBranchText(P, false);
    // Every branch is tested; each one whose labels match runs.
    if (MatchCaseLabels(labels, selector)) {
      RunStatementsPart(branch);
      matched = true;
    }
    P.Accept("END");
    if (P.Token() == ";") P.Next();
    if (P.Is("ELSE") || P.Is("END") || P.Kind() == tkEOF) break;
  }
  if (P.Is("ELSE")) {
    const TText else_text = ReadBranchText(P, false);
    if (!matched) RunStatementsPart(else_text);
  }
  if (!P.Is("END")) ThrowScript(MessageId::MissingEnd, "case");
  P.Next();
  if (P.Token() == ";") P.Next();
}

bool TKorvo::MatchCaseLabels(const TText& Labels, std::int64_t Selector) {
  return AnyCaseLabelText(Labels, [this, Selector](const TText& lo, const TText& hi) {
    const std::int64_t low = EvalIntegerPart(lo);
    if (&lo == &hi) return low == Selector;
    const std::int64_t high = EvalIntegerPart(hi);
    return low <= Selector && Selector <= high;
  });
}

}  // namespace korvo
