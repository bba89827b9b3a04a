// Reading statements and integer expressions once per run: building their kept forms, finding them
// again, and running a statement from its form. The text path in statement_executor.cpp, loops.cpp and
// the evaluators stays the definition; every form is read with its scanners and runs its steps in its
// order.
#include "script/kept_forms.h"

#include <string>

#include "script/cut_at_nul.h"
#include "script/korvo.h"
#include "script/relation.h"

namespace korvo {

std::vector<TCaseItem> CaseLabelItems(const TText& Labels) {
  std::vector<TCaseItem> items;
  AnyCaseLabelText(Labels, [&](const TText& lo, const TText& hi) {
    // An item is Single exactly when the walker passes the same object as both bounds. Addresses
    // are compared, not texts, so a written range such as 3..3 still counts as a range.
    items.push_back({lo, hi, &lo == &hi});
    return false;
  });
  return items;
}

namespace {

// Compiles the integer family's grammar as the evaluators read it (AnyTypeRelation, IntRelation, IntSum,
// IntTerm, IntFactor, IntOperand), stopping where they stop; false for anything that is not pure: a
// routine, a host object, another family, or a text the evaluators would reject.
class TIntCompiler {
 public:
  TIntCompiler(TKRVParser& P, const TVarList& Vars, TIntProgram& Out) : FP(P), FVars(Vars), FOut(Out) {}

  bool Expression() { return AnyType(); }

 private:
  // Text nested deeper than 24 levels is not compiled and is left to the evaluators.
  static constexpr int kMaxDepth = 24;

  // Emit tracks the operand stack the program will use. Const and Var push one, Not and Neg keep
  // the depth, and every binary operation pops two and pushes one. For a+b*c the depth peaks at 3.
  // A false result keeps Run's fixed array from overflowing.
  bool Emit(TIntProgram::TOp Op, std::int64_t Value = 0, const std::int64_t* Var = nullptr) {
    FOut.Steps.push_back({Op, Value, Var});
    if (Op == TIntProgram::OpConst || Op == TIntProgram::OpVar) {
      if (++FStack > static_cast<int>(TIntProgram::kMaxStack)) return false;
    } else if (Op != TIntProgram::OpNot && Op != TIntProgram::OpNeg) {
      --FStack;
    }
    return true;
  }
  // One nesting level of the evaluators (a TNestingGuard there).
  bool Deeper() {
    // Depth keeps the deepest level reached. EvalIntegerPart adds it to the current nesting, so
    // the program runs only where the text path would not exceed kMaxNesting.
    if (++FDepth > kMaxDepth) return false;
    if (FDepth > FOut.Depth) FOut.Depth = FDepth;
    return true;
  }

  // The first token chooses the family, as in AnyTypeRelation. A STRING or REAL start belongs to
  // another family, so it is not compiled.
  bool AnyType() {
    switch (FP.Kind()) {
      case tkString:
      case tkReal:
        return false;
      case tkIdent: {
        const TVarRecord* var = FVars.Lookup(FP.Token());
        // A function, or no name at all: a call, or the evaluators' error.
        if (var == nullptr || var->VarType != vtInteger) return false;
        return Relation();
      }
      default:
        return Relation();
    }
  }

  bool Relation() {
    if (!Sum()) return false;
    for (TRelation relation; (relation = AcceptRelation(FP)) != TRelation::None;) {
      if (!Sum()) return false;
      // The table is indexed by the relation's underlying value, so it must follow the order of
      // TRelation's enumerators.
      static constexpr TIntProgram::TOp kOps[] = {
          TIntProgram::OpEqual,     TIntProgram::OpEqual,   TIntProgram::OpNotEqual,    TIntProgram::OpLess,
          TIntProgram::OpLessEqual, TIntProgram::OpGreater, TIntProgram::OpGreaterEqual};
      if (!Emit(kOps[static_cast<int>(relation)])) return false;
    }
    return true;
  }

  bool Sum() {
    if (!Term()) return false;
    for (;;) {
      // As in IntSum, only a symbol or an identifier can be an operator. Any other token ends the
      // sum without being consumed.
      if (FP.Kind() != tkSymbol && FP.Kind() != tkIdent) return true;
      TIntProgram::TOp op;
      if (FP.Accept("+")) {
        op = TIntProgram::OpAdd;
      } else if (FP.Accept("-")) {
        op = TIntProgram::OpSub;
      } else if (FP.Accept("or")) {
        op = TIntProgram::OpOr;
      } else if (FP.Accept("xor")) {
        op = TIntProgram::OpXor;
      } else {
        return true;
      }
      // Steps come out postfix: left operand, right operand, operator. For a - b this gives Var a,
      // Var b, Sub, and Run computes a - b from them.
      if (!Term() || !Emit(op)) return false;
    }
  }

  bool Term() {
    // "not" applies to the first factor only, as in IntTerm, so "not a and b" is (not a) and b.
    if (FP.Kind() == tkIdent && FP.Accept("not")) {
      if (!Factor() || !Emit(TIntProgram::OpNot)) return false;
    } else if (!Factor()) {
      return false;
    }
    for (;;) {
      if (FP.Kind() != tkSymbol && FP.Kind() != tkIdent) return true;
      TIntProgram::TOp op;
      if (FP.Accept("*")) {
        op = TIntProgram::OpMul;
      } else if (FP.Accept("div")) {
        op = TIntProgram::OpDiv;
      } else if (FP.Accept("mod")) {
        op = TIntProgram::OpMod;
      } else if (FP.Accept("and")) {
        op = TIntProgram::OpAnd;
      } else if (FP.Accept("shl")) {
        op = TIntProgram::OpShl;
      } else if (FP.Accept("shr")) {
        op = TIntProgram::OpShr;
      } else {
        return true;
      }
      if (!Factor() || !Emit(op)) return false;
    }
  }

  bool Factor() {
    // Each "(", "+" and "-" here matches a TNestingGuard in IntFactor, so Deeper is called on
    // entry and FDepth is lowered again on success.
    if (FP.Kind() != tkSymbol) return Operand();
    if (FP.Accept("(")) {
      if (!Deeper() || !AnyType() || !FP.Accept(")")) return false;
      --FDepth;
      return true;
    }
    // A ")" in factor position is a syntax error for IntFactor. It is tested without being
    // consumed, and the text path raises the error.
    if (FP.Is(")")) return false;
    if (FP.Accept("+")) {
      if (!Deeper() || !Term()) return false;
      --FDepth;
      return true;
    }
    if (FP.Accept("-")) {
      // The sign covers the whole following term, as in IntFactor. For -2*3 the steps are Const 2,
      // Const 3, Mul, Neg, which gives -6.
      if (!Deeper() || !Term() || !Emit(TIntProgram::OpNeg)) return false;
      --FDepth;
      return true;
    }
    // Any other symbol goes to IntOperand on the text path, and that path is not mirrored here.
    return false;
  }

  bool Operand() {
    if (FP.Kind() == tkInteger) {
      // A literal is converted once, at compile time.
      const std::int64_t v = TextToInt(FP.Token(), 0);
      FP.Next();
      return Emit(TIntProgram::OpConst, v);
    }
    if (FP.Kind() != tkIdent) return false;
    const TVarRecord* var = FVars.Lookup(FP.Token());
    if (var == nullptr || var->VarType != vtInteger || var->IsObject) return false;
    FP.Next();
    // The program keeps the record's address and reads the current value on every Run. KeepsForms
    // drops compiled programs when the table generation changes.
    return Emit(TIntProgram::OpVar, 0, &var->IntValue);
  }

  TKRVParser& FP;
  const TVarList& FVars;
  TIntProgram& FOut;
  int FDepth = 0;
  int FStack = 0;
};

}  // namespace

bool TKorvo::KeepsForms(const TText& Text) {
  // Forms are kept only while keeping is on, inside a loop, with a program text present, and for
  // texts whose Blanks() is 0.
  if (!FKeepForms || FLoops == 0 || FProgram.data() == nullptr || Text.Blanks() != 0) return false;
  // Compared as addresses: the text may lie in the program text or in a text of the host's.
  const auto at = reinterpret_cast<std::uintptr_t>(Text.View().data());
  const auto begin = reinterpret_cast<std::uintptr_t>(FProgram.data());
  // The text must lie wholly inside the program text. With a 1000-byte program, a text at offset
  // 990 with length 20 is rejected, because 990 + 20 > 1000.
  if (at < begin || at - begin + Text.View().size() > FProgram.size()) return false;
  if (FForms == nullptr) {
    FForms = std::make_unique<TKeptForms>();
    FForms->Generation = FVarList.Generation() + FProcList.Generation() + FFuncList.Generation();
  }
  // The three tables' generations are summed into one stamp, which is compared on every call.
  const std::uint64_t generation = FVarList.Generation() + FProcList.Generation() + FFuncList.Generation();
  if (generation != FForms->Generation) {
    for (auto& [key, form] : FForms->Statements) {
      // Statement forms are moved to Retired rather than freed, because one may still be running.
      // Run calls nothing that can change the tables, so compiled integer programs are freed at
      // once.
      if (form) FForms->Retired.push_back(std::move(form));
    }
    FForms->Statements.clear();
    FForms->Integers.clear();
    FForms->Generation = generation;
  }
  return true;
}

const std::vector<TText>* TKorvo::KeptSplit(const TText& Text) {
  if (!KeepsForms(Text)) return nullptr;
  const TKeptForms::TKey key{Text.View().data(), Text.View().size()};
  auto it = FForms->Splits.find(key);
  if (it == FForms->Splits.end()) it = FForms->Splits.emplace(key, SplitStatements(Text)).first;
  return &it->second;
}

const TIntProgram* TKorvo::KeptInteger(const TText& Text) {
  if (!KeepsForms(Text)) return nullptr;
  const TKeptForms::TKey key{Text.View().data(), Text.View().size()};
  auto it = FForms->Integers.find(key);
  if (it == FForms->Integers.end()) {
    auto program = std::make_unique<TIntProgram>();
    TKRVParser P(Text.View());
    // A failed compile is stored as null, so the text is not compiled again on later turns and
    // EvalIntegerPart takes the text path.
    if (!TIntCompiler(P, FVarList, *program).Expression()) program.reset();
    it = FForms->Integers.emplace(key, std::move(program)).first;
  }
  return it->second.get();
}

const TStatementForm* TKorvo::KeptStatement(const TText& Text) {
  if (!KeepsForms(Text)) return nullptr;
  const TKeptForms::TKey key{Text.View().data(), Text.View().size()};
  auto it = FForms->Statements.find(key);
  // A null form is kept as well, and callers then run that statement from its text every time.
  if (it == FForms->Statements.end()) it = FForms->Statements.emplace(key, ReadStatementForm(Text)).first;
  return it->second.get();
}

// The dispatch of RunStatementAt and the scanning of the keyword statements, without running anything.
std::unique_ptr<TStatementForm> TKorvo::ReadStatementForm(const TText& Text) {
  TKRVParser P(Text.View());
  auto form = std::make_unique<TStatementForm>();
  // Start is recorded before any kind check, at the statement's first token.
  form->Start = P.Spot();
  if (P.Kind() != tkIdent) return nullptr;
  // A call stays on the text path: its arguments are read as it runs.
  if (FProcList.Find(P.Token()) || FFuncList.Find(P.Token())) return nullptr;
  if (TVarRecord* var = FVarList.Lookup(P.Token())) {
    // Read-only and object variables are left to the text path, and so is any token other than :=
    // after the name.
    if (var->ReadOnly || var->IsObject) return nullptr;
    P.Next();
    if (P.Token() != ":=") return nullptr;
    P.Next();
    form->Kind = TFormKind::Assign;
    form->Var = var;
    form->A = RestOfText(P);
    return form;
  }
  if (P.Is("BEGIN")) {
    form->Kind = TFormKind::Compound;
    form->A = ReadBranchText(P, false);
  } else if (P.Is("BREAK")) {
    form->Kind = TFormKind::Break;
  } else if (P.Is("CONTINUE")) {
    form->Kind = TFormKind::Continue;
  } else if (P.Is("EXIT")) {
    form->Kind = TFormKind::Exit;
  } else if (P.Is("IF")) {
    form->Kind = TFormKind::If;
    P.Next();
    form->A = ReadUntilText(P, {"THEN"});
    P.Accept("THEN");
    if (P.Kind() == tkEOF) return nullptr;
    form->B = ReadBranchText(P, false);
    P.Accept("END");
    if (P.Accept("ELSE")) {
      form->HasElse = true;
      form->C = ReadBranchText(P, false);
    }
  } else if (P.Is("FOR")) {
    form->Kind = TFormKind::For;
    P.Next();
    // The counter name is looked up without advancing past it, so A holds the whole "i := start"
    // text. RunForm then runs that text as a statement.
    TVarRecord* var = FVarList.Lookup(P.Token());
    if (var == nullptr || var->VarType != vtInteger || var->ReadOnly) return nullptr;
    form->Var = var;
    form->A = ReadUntilText(P, {"TO", "DOWNTO"});
    if (form->A.View().find(":=") == std::string_view::npos || P.Kind() == tkEOF) return nullptr;
    // Down is true only for DOWNTO, since the scan stopped at TO or DOWNTO and not at EOF.
    form->Down = !P.Is("TO");
    P.Next();
    form->B = ReadUntilText(P, {"DO"});
    if (P.Kind() == tkEOF) return nullptr;
    P.Next();
    form->Body = SplitStatements(ReadBranchText(P, false));
  } else if (P.Is("WHILE")) {
    form->Kind = TFormKind::While;
    P.Next();
    form->A = ReadUntilText(P, {"DO"});
    if (P.Kind() == tkEOF) return nullptr;
    P.Next();
    form->Body = SplitStatements(ReadBranchText(P, false));
  } else if (P.Is("REPEAT")) {
    form->Kind = TFormKind::Repeat;
    form->Body = SplitStatements(ReadBranchText(P, true));
    P.Accept("UNTIL");
    // The REPEAT condition is the text from after UNTIL up to the next ";".
    form->A = ReadUntilText(P, {";"});
  } else if (P.Is("CASE")) {
    form->Kind = TFormKind::Case;
    P.Next();
    form->A = ReadUntilText(P, {"OF"});
    if (P.Kind() == tkEOF) return nullptr;
    P.Next();
    // Each arm is made of labels up to ":" and then a branch, optionally followed by END and ";".
    // Reading stops at ELSE, END or EOF.
    for (;;) {
      const TText labels = ReadUntilText(P, {":"});
      if (P.Token() != ":") return nullptr;
      P.Next();
      form->Arms.push_back({CaseLabelItems(labels), ReadBranchText(P, false)});
      P.Accept("END");
      if (P.Token() == ";") P.Next();
      if (P.Is("ELSE") || P.Is("END") || P.Kind() == tkEOF) break;
    }
    if (P.Is("ELSE")) {
      form->HasElse = true;
      form->C = ReadBranchText(P, false);
    }
    // A CASE that does not close with END is not kept.
    if (!P.Is("END")) return nullptr;
  } else {
    return nullptr;
  }
  return form;
}

// The running halves of Assign, RunCompound, RunIf, RunFor, RunWhile, RunRepeat and RunCase.
void TKorvo::RunForm(const TStatementForm& Form) {
  switch (Form.Kind) {
    case TFormKind::Assign: {
      TVarRecord& var = *Form.Var;
      switch (var.VarType) {
        case vtInteger: {
          // The value is computed before it is stored, so an error during evaluation leaves the
          // variable unchanged.
          const std::int64_t value = EvalIntegerPart(Form.A);
          var.IntValue = value;
          break;
        }
        case vtReal: {
          const double value = EvalRealPart(Form.A);
          var.RealValue = value;
          break;
        }
        default: {
          std::string value = EvalStringPart(Form.A);
          CutAtNul(value);
          var.StrValue = std::move(value);
          break;
        }
      }
      return;
    }
    case TFormKind::Compound:
      RunStatementsPart(Form.A);
      return;
    case TFormKind::Break:
      FBreak = true;
      return;
    case TFormKind::Continue:
      FContinue = true;
      return;
    case TFormKind::Exit:
      FExit = true;
      return;
    case TFormKind::If: {
      // The condition is evaluated once, and any nonzero value counts as true.
      const bool truth = EvalIntegerPart(Form.A) != 0;
      if (truth) RunStatementsPart(Form.B);
      if (Form.HasElse && !truth) RunStatementsPart(Form.C);
      return;
    }
    case TFormKind::For: {
      const TLoopScope loop(*this);
      RunStatementsPart(Form.A);
      // Both bounds are taken as their low 32 bits, so a counter of -1 becomes 4294967295. The
      // start is read back from the counter after A has run.
      const auto start = static_cast<std::uint32_t>(Form.Var->IntValue);
      const auto stop = static_cast<std::uint32_t>(EvalIntegerPart(Form.B));
      RunCounted(*Form.Var, start, stop, Form.Down, Form.Body);
      return;
    }
    case TFormKind::While: {
      const TLoopScope loop(*this);
      // The condition is evaluated before each turn. A false result from RunLoopBody ends the loop
      // early, and EndLoop follows either way.
      while (EvalIntegerPart(Form.A) != 0) {
        if (!RunLoopBody(Form.Body)) break;
      }
      EndLoop();
      return;
    }
    case TFormKind::Repeat: {
      const TLoopScope loop(*this);
      for (;;) {
        // The body runs at least once, and the condition is checked after each turn.
        if (!RunLoopBody(Form.Body)) break;
        if (EvalIntegerPart(Form.A) != 0) break;
      }
      EndLoop();
      return;
    }
    case TFormKind::Case: {
      // The selector is evaluated once, while the labels are evaluated again on each run of the
      // statement. Every arm whose labels hit runs, in order. A range 3..5 hits a selector of 4,
      // and Hi is evaluated only for ranges.
      const std::int64_t selector = EvalIntegerPart(Form.A);
      bool matched = false;
      for (const TCaseArm& arm : Form.Arms) {
        bool hit = false;
        for (const TCaseItem& item : arm.Items) {
          const std::int64_t low = EvalIntegerPart(item.Lo);
          if (item.Single) {
            hit = low == selector;
          } else {
            const std::int64_t high = EvalIntegerPart(item.Hi);
            hit = low <= selector && selector <= high;
          }
          if (hit) break;
        }
        if (hit) {
          RunStatementsPart(arm.Branch);
          matched = true;
        }
      }
      if (Form.HasElse && !matched) RunStatementsPart(Form.C);
      return;
    }
  }
}

}  // namespace korvo
