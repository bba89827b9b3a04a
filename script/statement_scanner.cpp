#include "script/statement_scanner.h"

#include <algorithm>

#include "script/ascii_case.h"

namespace korvo {
namespace {

bool IsEnd(const TKRVParser& P) { return P.Kind() == tkEOF; }

// Builds a produced text: the stretch of Origin (the text P was made from) from the first token
// added to the end of the last one, with the blank after it when one follows.
// A text whose last token is a literal left open gets one blank more than P's text had: the blank the
// rebuilding put behind that token.
class TTokenText {
 public:
  explicit TTokenText(std::string_view Origin) : FOrigin(Origin) {}
  void Add(const TKRVParser& P) {
    const auto start = static_cast<std::size_t>(P.TokenPos());
    if (!FAny) FStart = start;
    FAny = true;
    FEnd = start + P.Token().size();
    FBlanks = P.OpenLiteral() ? P.Blanks() + 1 : 0;
  }
  bool Empty() const { return !FAny; }
  TText Take() const {
    if (!FAny) return TText();
    const std::size_t end = FEnd < FOrigin.size() && FOrigin[FEnd] == ' ' ? FEnd + 1 : FEnd;
    // A token in the blanks after the text (an open literal's, or the end reached there) ends it.
    const std::size_t start = std::min(FStart, FOrigin.size());
    return TText(FOrigin.substr(start, std::min(end, FOrigin.size()) - start), FBlanks);
  }

 private:
  std::string_view FOrigin;
  std::size_t FStart = 0;
  std::size_t FEnd = 0;
  std::uint32_t FBlanks = 0;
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
TText RestOfText(const TKRVParser& P) {
  return TText(P.Text().substr(std::min(static_cast<std::size_t>(P.TokenPos()), P.Text().size())), P.Blanks());
}

std::vector<TText> SplitStatements(const TText& Source) {
  std::vector<TText> list;
  const std::string_view text = Source.View();
  TKRVParser P(text, Source.Blanks());
  int depth = 0;
  while (!IsEnd(P)) {
    TTokenText acc(text);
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
TText ReadArgumentText(TKRVParser& P) {
  const auto start = static_cast<std::size_t>(P.TokenPos());
  std::size_t end = start;
  std::uint32_t blanks = 0;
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
    blanks = P.OpenLiteral() ? P.Blanks() : 0;
  }
  const std::string_view text = P.Text();
  const std::size_t from = std::min(start, text.size());
  return TText(text.substr(from, std::min(end, text.size()) - from), blanks);
}

// LabelList -> Item {"," Item}, Item -> Expression [".." Expression]
bool AnyCaseLabelText(const TText& Source, const std::function<bool(const TText&, const TText&)>& Test) {
  const std::string_view labels = Source.View();
  TKRVParser P(labels, Source.Blanks());
  while (!IsEnd(P)) {
    TTokenText built(labels);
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
    // The part after ".." runs to the item's end, an open literal's blanks included.
    const bool hit = range == std::string_view::npos
                         ? Test(item, item)
                         : Test(TText(text.substr(0, range)), TText(text.substr(range + 2), item.Blanks()));
    if (hit) return true;
    P.Next();
  }
  return false;
}

}  // namespace korvo
