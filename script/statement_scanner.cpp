#include "script/statement_scanner.h"

#include "script/korvo.h"

namespace korvo {
namespace {

bool IsEnd(const TKRVParser& P) { return P.Kind() == tkEOF; }

void AppendToken(std::string& Out, const TKRVParser& P) {
  Out += P.Token();
  Out += ' ';
}

}  // namespace

int NestingStep(std::string_view Token) {
  switch (Token.size()) {
    case 3:
      return EqualsIgnoreCase(Token, "END") ? -1 : 0;
    case 4:
      return EqualsIgnoreCase(Token, "CASE") ? 1 : 0;
    case 5:
      if (EqualsIgnoreCase(Token, "BEGIN")) return 1;
      return EqualsIgnoreCase(Token, "UNTIL") ? -1 : 0;
    case 6:
      return EqualsIgnoreCase(Token, "REPEAT") ? 1 : 0;
    default:
      return 0;
  }
}

// StatementList -> [Statement] {";" [Statement]}, where ";" splits only at nesting depth 0
std::vector<std::string> SplitStatements(std::string_view Text) {
  std::vector<std::string> list;
  TKRVParser P(Text);
  std::string acc;
  int depth = 0;
  while (!IsEnd(P)) {
    while (!IsEnd(P) && !(depth == 0 && P.Token() == ";")) {
      depth += NestingStep(P.Token());
      AppendToken(acc, P);
      P.Next();
    }
    if (!acc.empty()) list.push_back(std::move(acc));
    acc.clear();
    P.Next();
  }
  return list;
}

std::string ReadUntilText(TKRVParser& P, std::initializer_list<std::string_view> Terminators) {
  std::string out;
  for (;;) {
    AppendToken(out, P);
    P.Next();
    if (IsEnd(P)) return out;
    for (std::string_view t : Terminators) {
      if (P.Is(t)) return out;
    }
  }
}

// Branch -> ("BEGIN"|"ELSE") StatementList "END" | "REPEAT" StatementList "UNTIL" | SimpleStatement
std::string ReadBranchText(TKRVParser& P, bool RepeatBody) {
  std::string out;
  const bool repeatBlock = RepeatBody && P.Is("REPEAT");
  if (repeatBlock || P.Is("BEGIN") || P.Is("ELSE")) {
    const std::string_view closing = repeatBlock ? "UNTIL" : "END";
    P.Next();
    if (P.Is("END") || P.Is("UNTIL")) return out;
    int depth = 0;
    for (;;) {
      depth += NestingStep(P.Token());
      AppendToken(out, P);
      P.Next();
      if (IsEnd(P) || (depth == 0 && P.Is(closing))) return out;
    }
  }
  // Simple form. Once an IF has been taken, an ELSE belongs to it, so only ";" ends the branch.
  int depth = 0;
  int ifCount = 0;
  for (;;) {
    depth += NestingStep(P.Token());
    if (P.Is("IF")) ++ifCount;
    AppendToken(out, P);
    P.Next();
    if (IsEnd(P)) return out;
    if (depth == 0 && ((ifCount == 0 && P.Is("ELSE")) || P.Token() == ";")) return out;
  }
}

// Argument -> {token} up to "," or ")" outside parentheses
std::string ReadArgumentText(TKRVParser& P) {
  std::string out;
  int paren = 0;
  while (!IsEnd(P) && !(paren == 0 && (P.Token() == "," || P.Token() == ")"))) {
    if (P.Token() == "(") ++paren;
    if (P.Token() == ")") --paren;
    out += ' ';
    out += P.Token();
    P.Next();
  }
  return out;
}

// LabelList -> Item {"," Item}, Item -> Expression [".." Expression]
bool AnyCaseLabel(std::string_view Labels, const std::function<bool(std::string_view, std::string_view)>& Test) {
  TKRVParser P(Labels);
  std::string item;
  while (!IsEnd(P)) {
    item.clear();
    int paren = 0;
    do {
      if (P.Token() == "(") ++paren;
      if (P.Token() == ")") --paren;
      AppendToken(item, P);
      P.Next();
    } while (!IsEnd(P) && !(paren == 0 && P.Token() == ","));
    const std::string_view text = item;
    const std::size_t range = text.find("..");
    const bool hit = range == std::string_view::npos ? Test(text, text)
                                                       : Test(text.substr(0, range), text.substr(range + 2));
    if (hit) return true;
    P.Next();
  }
  return false;
}

std::string TKorvo::ReadUntil(TKRVParser& P, std::initializer_list<std::string_view> Terminators) {
  return ReadUntilText(P, Terminators);
}

std::string TKorvo::ReadBranch(TKRVParser& P, bool RepeatBody) { return ReadBranchText(P, RepeatBody); }

}  // namespace korvo
