#pragma once
// How each expression family evaluates a text of its own (an argument, a condition, a host's text).
#include <string_view>

#include "script/korvo.h"
#include "script/statement_scanner.h"

namespace korvo {

// Family's top level over Text, one nesting level deeper, with a tokenizer of its own: an error that no
// deeper level placed arose where the expression stood.
template <auto Family>
auto EvalExpressionPart(TKorvo& K, const TText& Text) {
  TNestingGuard guard(K);
  TKRVParser p(Text.View(), Text.Blanks());
  try {
    return (K.*Family)(p);
  } catch (EKorvoBase& e) {
    e.MarkSpot(p.Spot());
    throw;
  }
}

}  // namespace korvo
