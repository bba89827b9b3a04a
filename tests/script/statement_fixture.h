#pragma once
// A component with a few writable host variables, for tables of statement texts and what they leave
// behind. An expectation reads "a=1 s='xy'" (the named variables after the run), or
// "error: <message>" optionally followed by " | a=1 ..." for the variables after the failure.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "script/korvo.h"
#include "tests/case_names.h"

namespace korvo::testing_support {

struct StatementCase {
  std::string script;
  std::string expect;
};

inline void PrintTo(const StatementCase& c, std::ostream* os) { *os << "«" << c.script << "»"; }
// The rows named by their script.
using ByScript = tavrel::test_names::ByRowAnd<&StatementCase::script>;

inline std::string ValueOf(const TKorvo& k, const std::string& name) {
  const TVarRecord* v = k.VarList().Lookup(name);
  if (v == nullptr) return "<undeclared>";
  switch (v->VarType) {
    case vtInteger:
      return std::to_string(v->IntValue);
    case vtReal:
      return FloatToStr(v->RealValue);
    default:
      return "'" + v->StrValue + "'";
  }
}

// "name=value" for every name of the expectation, in its order.
inline std::string Values(const TKorvo& k, const std::string& expect) {
  std::istringstream in(expect);
  std::string item;
  std::string out;
  while (in >> item) {
    const std::size_t eq = item.find('=');
    const std::string name = item.substr(0, eq);
    // Pieces of a value with blanks in it name no variable.
    if (eq == std::string::npos || name.empty() ||
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789") != std::string::npos)
      continue;
    if (!out.empty()) out += ' ';
    out += name + "=" + ValueOf(k, name);
  }
  return out;
}

// Runs the script with Run and reports the outcome in the form of the expectation.
template <class Run>
std::string Outcome(TKorvo& k, const std::string& expect, Run run) {
  const std::size_t bar = expect.find(" | ");
  const bool wants_error = expect.rfind("error: ", 0) == 0;
  const std::string names = wants_error ? (bar == std::string::npos ? "" : expect.substr(bar + 3)) : expect;
  std::string out;
  try {
    run();
  } catch (const EKorvoBase& e) {
    out = std::string("error: ") + e.what();
    const std::string values = Values(k, names);
    return values.empty() ? out : out + " | " + values;
  }
  return Values(k, names);
}

class StatementFixture : public testing::TestWithParam<StatementCase> {
 protected:
  StatementFixture() {
    for (const char* name : {"a", "b", "n", "x", "y", "i", "j"}) k.AddIntVar(name, false, 0);
    k.AddIntVar("Limit", true, 3);
    k.AddStrVar("s", "", false);
    k.AddStrVar("t", "", false);
    // A REAL variable comes only from a VAR section; it stays until the next Execute.
    k.Source() = {"VAR r: Real;", "BEGIN END."};
    k.Execute();
  }
  void Check() {
    const StatementCase& c = GetParam();
    EXPECT_EQ(Outcome(k, c.expect, [&] { k.RunStatements(c.script); }), c.expect) << c.script;
  }
  TKorvo k;
};

}  // namespace korvo::testing_support
