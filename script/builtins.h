#pragma once
// The built-in catalogue: one row per built-in routine with its prototype line, the Index that line
// declares, and the function that serves it. The constructor declares the rows' lines; a call of a
// built-in runs the function of the row with the prototype's Index.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "script/tables.h"

namespace korvo {

class TKorvo;

// Serves one built-in: reads the arguments from the parameter records of its prototype and returns
// the result, TNoValue for a procedure.
template <class TResult>
using TBuiltInFunction = TResult (*)(const TKorvo& Korvo, const TParamList& Args);

// One row of the catalogue: a built-in routine as the constructor declares it and as a call runs it.
struct TBuiltIn {
  std::int32_t Index;
  std::string_view Prototype;
  std::variant<TBuiltInFunction<TNoValue>, TBuiltInFunction<std::int64_t>, TBuiltInFunction<double>,
               TBuiltInFunction<std::string>>
      Function;
};

// Every row, in the order the constructor declares them.
std::span<const TBuiltIn> BuiltInCatalogue();

// The row with this Index, or nullptr.
const TBuiltIn* FindBuiltIn(std::int32_t Index);

// The row's function when it serves a routine with this result type, else nullptr.
template <class TResult>
TBuiltInFunction<TResult> BuiltInFunction(const TBuiltIn& Row) {
  const auto* function = std::get_if<TBuiltInFunction<TResult>>(&Row.Function);
  return function != nullptr ? *function : nullptr;
}

}  // namespace korvo
