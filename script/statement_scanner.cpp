#include "script/statement_scanner.h"

#include "script/ascii_case.h"

namespace korvo {
namespace {

bool IsEnd(const TKRVParser& P) { return P.Kind() == tkEOF; }

// Builds a produced text: the stretch of Origin (the text P was made from) from the first token
// added to the end of the last one, with the blank after it when one follows.
class TTokenText {
 public:
  explicit TTokenText(std::string_view Origin) : FOrigin(Origin) {}
  void Add(const TKRVParser& P) {
    const auto start = static_cast<std::size_t>(P.TokenPos());
    if (!FAny) FStart = start;
    FAny = true;
    FEnd = start + P.Token().size();
  }
  bool Empty() const { return !FAny; }
  TText Take() const {
    if (!FAny) return TText();
    const std::size_t end = FEnd < FOrigin.size() && FOrigin[FEnd] == ' ' ? FEnd + 1 : FEnd;
    return TText(FOrigin.substr(FStart, end - FStart));
  }

 private:
  std::string_view FOrigin;
  std::size_t FStart = 0;
  std::size_t FEnd = 0;
  bool FAny = false;
};

// The words the scanners act on, told apart with one look at each token.
enum class TWord : std::uint8_t { Other, Begin, End, Repeat, Until, Case, If, Else, Semicolon };

TWord Classify(std::string_view Token) {
  if (Token.empty()) return TWord::Other;
  switch (Token[0] & ~0x20) {
    case 'B':
      return EqualsIgnoreCase(Token, "BEGIN") ? TWord::Begin : TWord::Other;
    case 'C':
      return EqualsIgnoreCase(Token, "CASE") ? TWord::Case : TWord::Other;
    case 'E':
      if (EqualsIgnoreCase(Token, "END")) return TWord::End;
      return EqualsIgnoreCase(Token, "ELSE") ? TWord::Else : TWord::Other;
    case 'I':
      return EqualsIgnoreCase(Token, "IF") ? TWord::If : TWord::Other;
    case 'R':
      return EqualsIgnoreCase(Token, "REPEAT") ? TWord::Repeat : TWord::Other;
    case 'U':
      return EqualsIgnoreCase(Token, "UNTIL") ? TWord::Until : TWord::Other;
    default:
      return Token == ";" ? TWord::Semicolon : TWord::Other;
  }
}

int Step(TWord Word) {
  switch (Word) {
    case TWord::Begin:
    case TWord::Repeat:
    case TWord::Case:
      return 1;
    case TWord::End:
    case TWord::Until:
      return -1;
    default:
      return 0;
  }
}

}  // namespace

int NestingStep(std::string_view Token) { return Step(Classify(Token)); }

// StatementList -> [Statement] {";" [Statement]}, where ";" splits only at nesting depth 0
std::vector<TText> SplitStatements(std::string_view Text) {
  std::vector<TText> list;
  TKRVParser P(Text);
  int depth = 0;
  while (!IsEnd(P)) {
    TTokenText acc(Text);
    for (TWord word = Classify(P.Token()); !IsEnd(P) && !(depth == 0 && word == TWord::Semicolon);
         word = Classify(P.Token())) {
      depth += Step(word);
      acc.Add(P);
      P.Next();
    }
    if (!acc.Empty()) list.push_back(acc.Take());
    P.Next();
  }
  return list;
}

TText ReadUntilText(TKRVParser& P, std::initializer_list<std::string_view> Terminators) {
  TTokenText out(P.Text());
  for (;;) {
    out.Add(P);
    P.Next();
    if (IsEnd(P)) return out.Take();
    for (std::string_view t : Terminators) {
      if (P.Is(t)) return out.Take();
    }
  }
}

// Branch -> ("BEGIN"|"ELSE") StatementList "END" | "REPEAT" StatementList "UNTIL" | SimpleStatement
TText ReadBranchText(TKRVParser& P, bool RepeatBody) {
  TTokenText out(P.Text());
  TWord word = Classify(P.Token());
  const bool repeat_block = RepeatBody && word == TWord::Repeat;
  if (repeat_block || word == TWord::Begin || word == TWord::Else) {
    const TWord closing = repeat_block ? TWord::Until : TWord::End;
    P.Next();
    word = Classify(P.Token());
    if (word == TWord::End || word == TWord::Until) return {};
    int depth = 0;
    for (;;) {
      depth += Step(word);
      out.Add(P);
      P.Next();
      word = Classify(P.Token());
      if (IsEnd(P) || (depth == 0 && word == closing)) return out.Take();
    }
  }
  // Simple form. Once an IF has been taken, an ELSE belongs to it, so only ";" ends the branch.
  int depth = 0;
  int if_count = 0;
  for (;;) {
    depth += Step(word);
    if (word == TWord::If) ++if_count;
    out.Add(P);
    P.Next();
    word = Classify(P.Token());
    if (IsEnd(P)) return out.Take();
    if (depth == 0 && ((if_count == 0 && word == TWord::Else) || word == TWord::Semicolon)) return out.Take();
  }
}

// Argument -> {token} up to "," or ")" outside parentheses
std::string_view ReadArgument(TKRVParser& P) {
  const auto start = static_cast<std::size_t>(P.TokenPos());
  std::size_t end = start;
  int paren = 0;
  for (; !IsEnd(P); P.Next()) {
    const std::string_view token = P.Token();
    if (P.Kind() == tkSymbol && token.size() == 1) {
      const char c = token.front();
      if (paren == 0 && (c == ',' || c == ')')) break;
      if (c == '(') ++paren;
      if (c == ')') --paren;
    }
    end = static_cast<std::size_t>(P.TokenPos()) + token.size();
  }
  return P.Text().substr(start, end - start);
}

// LabelList -> Item {"," Item}, Item -> Expression [".." Expression]
bool AnyCaseLabel(std::string_view Labels, const std::function<bool(std::string_view, std::string_view)>& Test) {
  TKRVParser P(Labels);
  while (!IsEnd(P)) {
    TTokenText built(Labels);
    int paren = 0;
    do {
      if (P.Token() == "(") ++paren;
      if (P.Token() == ")") --paren;
      built.Add(P);
      P.Next();
    } while (!IsEnd(P) && !(paren == 0 && P.Token() == ","));
    const TText item = built.Take();
    const std::string_view text = item.View();
    const std::size_t range = text.find("..");
    const bool hit =
        range == std::string_view::npos ? Test(text, text) : Test(text.substr(0, range), text.substr(range + 2));
    if (hit) return true;
    P.Next();
  }
  return false;
}

}  // namespace korvo
