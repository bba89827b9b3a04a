#pragma once
// The six comparison operators shared by the integer, real and string families.
#include <string_view>
#include <utility>

#include "script/krv_parser.h"

namespace korvo {

enum class TRelation { None, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// The comparison operator at the current token, passed over; None, and nothing passed, for any other token.
inline TRelation AcceptRelation(TKRVParser& P) {
  // The comparisons are symbols or two-byte operators; any other token ends the level at once.
  if (P.Kind() != tkSymbol && P.Kind() != tkOperator) return TRelation::None;
  static constexpr std::pair<std::string_view, TRelation> kOperators[] = {
      {"=", TRelation::Equal},      {"<>", TRelation::NotEqual}, {"<", TRelation::Less},
      {"<=", TRelation::LessEqual}, {">", TRelation::Greater},   {">=", TRelation::GreaterEqual}};
  for (const auto& [text, relation] : kOperators) {
    if (P.Token() == text) {
      P.Next();
      return relation;
    }
  }
  return TRelation::None;
}

// Whether "a relation b" holds.
template <class T>
bool Holds(TRelation relation, const T& a, const T& b) {
  switch (relation) {
    case TRelation::Equal:
      return a == b;
    case TRelation::NotEqual:
      return a != b;
    case TRelation::Less:
      return a < b;
    case TRelation::LessEqual:
      return a <= b;
    case TRelation::Greater:
      return a > b;
    case TRelation::GreaterEqual:
      return a >= b;
    case TRelation::None:
      break;
  }
  return false;
}

}  // namespace korvo
