#pragma once
// Statement scanning: cuts statement lists, branches, conditions, label items and call arguments out
// of script text. It looks at token texts only and never at the interpreter's tables, so a keyword is
// a keyword wherever it stands. Every text it produces is a piece of the scanned text, from the first
// token taken to the last (and the blank after it, when there is one): it tokenizes again into the
// same tokens, nothing is copied, and a place found in it is a place in the scanned text.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "script/krv_parser.h"

namespace korvo {

// A produced text: a view into the scanned text, valid as long as that text, and the blanks read after
// it. The texts are read as if rebuilt token by token, each token followed by a blank: the same tokens
// as the view's, except that a string literal left open at the end takes those blanks (one for each
// rebuilding it went through), so Blanks is not 0 only then.
class TText {
 public:
  TText() = default;
  explicit TText(std::string_view View, std::uint32_t Blanks = 0) : FView(View), FBlanks(Blanks) {}
  std::string_view View() const { return FView; }
  std::uint32_t Blanks() const { return FBlanks; }
  std::string Str() const { return std::string(FView); }
  bool Empty() const { return FView.empty(); }

 private:
  std::string_view FView;
  std::uint32_t FBlanks = 0;
};

// The rest of P's text from its current token on, read as P reads it.
TText RestOfText(const TKRVParser& P);

// Nesting step of one token: +1 for BEGIN, REPEAT and CASE, -1 for END and UNTIL, else 0.
int NestingStep(std::string_view Token);

// The statements of a statement list: cut at every ";" that stands outside BEGIN/REPEAT/CASE
// nesting; empty statements are dropped. Views point into Text.
std::vector<TText> SplitStatements(const TText& Text);
inline std::vector<TText> SplitStatements(std::string_view Text) { return SplitStatements(TText(Text)); }

// Tokens from the current one (always taken) up to a terminator or the end of the text; the
// terminator stays current. Terminators are upper-case words or the symbols ";" and ":". Views
// point into P's text.
TText ReadUntilText(TKRVParser& P, std::initializer_list<std::string_view> Terminators);

// One branch from the current token: the body of a BEGIN (or ELSE) block up to its matching END, the
// body of REPEAT up to its UNTIL when RepeatBody is set, or else one simple statement up to ";" or
// an ELSE that belongs to no IF inside it. The closing token stays current.
TText ReadBranchText(TKRVParser& P, bool RepeatBody);

// One argument of a call: the tokens from the current one up to a "," or ")" outside parentheses,
// as written in P's text (a view into it, without the blank after it; a literal left open at its end
// keeps P's blanks); the token that ended the argument stays current.
TText ReadArgumentText(TKRVParser& P);
inline std::string_view ReadArgument(TKRVParser& P) { return ReadArgumentText(P).View(); }

// Walks the label list of a CASE branch item by item (items end at "," outside parentheses) and
// calls Test(Lo, Hi) with the texts on both sides of the item's first "..", or with the item twice.
// Stops at, and reports, the first item for which Test is true.
bool AnyCaseLabelText(const TText& Labels, const std::function<bool(const TText& Lo, const TText& Hi)>& Test);
inline bool AnyCaseLabel(std::string_view Labels,
                         const std::function<bool(std::string_view Lo, std::string_view Hi)>& Test) {
  return AnyCaseLabelText(TText(Labels), [&](const TText& lo, const TText& hi) { return Test(lo.View(), hi.View()); });
}

}  // namespace korvo
