#pragma once
// Tables of expression texts for the evaluators: each row a text and what it gives, a value or an error.
// A suite derives from ValueTable<V> or ErrorTable<V> (V the value type of the evaluator: std::int64_t,
// double, std::string), adds its host variables to k in its constructor, and its TEST_P calls Check().
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "script/korvo.h"
#include "tests/case_names.h"
#include "tests/script/script_errors.h"

namespace korvo::testing_support {

template <class Value>
struct ExpressionCase {
  std::string text;
  Value value;
};
// A row whose text fails: the error as ErrorOf names it.
using ErrorCase = ExpressionCase<std::string>;

// Evaluates text with the evaluator whose result is a Value.
template <class Value>
Value Evaluate(TKorvo& k, const std::string& text) {
  if constexpr (std::is_same_v<Value, std::int64_t>) {
    return k.EvalInteger(text);
  } else if constexpr (std::is_same_v<Value, double>) {
    return k.EvalReal(text);
  } else {
    return k.EvalString(text);
  }
}

template <class Value>
class ValueTable : public testing::TestWithParam<ExpressionCase<Value>> {
 protected:
  void Check() {
    const ExpressionCase<Value>& c = this->GetParam();
    EXPECT_EQ(Evaluate<Value>(k, c.text), c.value) << c.text;
  }
  TKorvo k;
};

// Value is the evaluator's result type, as in ValueTable.
template <class Value>
class ErrorTable : public testing::TestWithParam<ErrorCase> {
 protected:
  void Check() {
    const ErrorCase& c = this->GetParam();
    EXPECT_EQ(ErrorOf([&] { Evaluate<Value>(k, c.text); }), c.value) << c.text;
  }
  TKorvo k;
};

// The rows named by their text.
template <class Value>
using ByText = tavrel::test_names::ByRowAnd<&ExpressionCase<Value>::text>;

}  // namespace korvo::testing_support
