/*
 * Tests the TKorvo component's host-facing tables: the variables, procedures and functions a new
 * instance starts with, and how host variables are added, refused, read and written. It also
 * covers the case-blind ordering of the variable table and the text RaiseHostError reports. Each
 * test builds its own TKorvo, so no state carries between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/korvo.h"
#include "tests/script/script_errors.h"

namespace korvo {
namespace {

using testing_support::ErrorOf;

// Returns the table's names in index order, which is the sorted order the table keeps.
std::vector<std::string> Names(const TVarList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.Count(); ++i) out.push_back(list.Name(i));
  return out;
}

TEST(Component, StartsWithTheThreeConstantsAndTheCatalogue) {
  TKorvo k;
  EXPECT_EQ(Names(k.VarList()), (std::vector<std::string>{"False", "Nil", "True"}));
  EXPECT_EQ(k.ProcList().Count(), 2u);
  EXPECT_EQ(k.FuncList().Count(), 24u);
  const TVarRecord* t = k.VarList().Lookup("TRUE");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->HostDefined && t->ReadOnly && !t->IsObject);
  EXPECT_EQ(t->IntValue, -1);
  EXPECT_EQ(k.VarList().Lookup("false")->IntValue, 0);
  EXPECT_EQ(k.VarList().Lookup("nil")->VarType, vtString);
  EXPECT_EQ(k.GetStrVar("Nil"), "");
}

TEST(Component, DuplicateHostNamesAreRefusedWithoutChange) {
  TKorvo k;
  const std::string dup = "script: 変数/定数名の重複定義[%s]";
  EXPECT_EQ(ErrorOf([&] { k.AddIntVar("true", false, 1); }), "script: 変数/定数名の重複定義[true]");
  EXPECT_EQ(ErrorOf([&] { k.AddStrVar("NIL", "x", false); }), "script: 変数/定数名の重複定義[NIL]");
  k.AddIntVarEx("Count", false, 1, false, 0);
  EXPECT_EQ(ErrorOf([&] { k.AddStrVarEx("count", "x", false, true, 2); }), "script: 変数/定数名の重複定義[count]");
  EXPECT_EQ(ErrorOf([&] { k.AddIntVarEx("COUNT", false, 5, true, 2); }), "script: 変数/定数名の重複定義[COUNT]");
  // The refused calls added nothing: the count is the three constants plus Count, and Count kept
  // its first value of 1. The duplicate check ignores letter case and the variable's kind.
  EXPECT_EQ(k.VarList().Count(), 4u);
  EXPECT_EQ(k.VarList().Lookup("Count")->IntValue, 1);
  EXPECT_EQ(k.VarList().Lookup("True")->IntValue, -1);
}

TEST(Component, HostVariableOperations) {
  TKorvo k;
  k.AddIntVar("SLifePer", true, 87);
  k.AddIntVarEx("Tick", false, 3, true, 9);
  k.AddStrVar("result", "start", false);
  k.AddStrVarEx("Title", "t", true, true, 4);

  const TVarRecord* tick = k.VarList().Lookup("tick");
  EXPECT_TRUE(tick->HostDefined && tick->IsObject && !tick->ReadOnly);
  EXPECT_EQ(tick->Index, 9);
  const TVarRecord* title = k.VarList().Lookup("TITLE");
  EXPECT_TRUE(title->IsObject && title->ReadOnly);
  EXPECT_EQ(title->Index, 4);
  EXPECT_EQ(title->IntValue, 0);

  EXPECT_TRUE(k.SetIntVar("slifeper", 12)) << "read-only constants stay writable for the host";
  EXPECT_EQ(k.EvalInteger("SLifePer"), 12);
  EXPECT_TRUE(k.SetIntVar("True", 1));
  // The setters return false instead of raising, both for a name that is not found and for a
  // variable of the other type; SetIntVar on a read-only one still succeeds.
  EXPECT_FALSE(k.SetIntVar("result", 1));
  EXPECT_FALSE(k.SetIntVar("missing", 1));

  EXPECT_EQ(k.GetStrVar("RESULT"), "start");
  EXPECT_EQ(k.GetStrVar("SLifePer"), "");
  EXPECT_EQ(k.GetStrVar("missing"), "");
  // Strings are cut at an embedded NUL, both when set and when added, so "ab\0cd" reads back as
  // "ab".
  EXPECT_TRUE(k.SetStrVar("result", std::string("ab\0cd", 5)));
  EXPECT_EQ(k.GetStrVar("result"), "ab");
  EXPECT_TRUE(k.SetStrVar("Nil", "changed"));
  EXPECT_FALSE(k.SetStrVar("SLifePer", "x"));
  EXPECT_FALSE(k.SetStrVar("missing", "x"));

  k.AddStrVar("Nul", std::string("x\0y", 3), false);
  EXPECT_EQ(k.GetStrVar("Nul"), "x");
}

// The records are ordered without regard to letter case and found in any case.
TEST(Component, TableStaysSortedWithoutRegardToCase) {
  TKorvo k;
  for (const char* name : {"zeta", "Alpha", "mid", "BETA", "_x", "a1"}) k.AddIntVar(name, false, 0);
  const std::vector<std::string> names = Names(k.VarList());
  for (std::size_t i = 1; i < names.size(); ++i) {
    // Compare gives a negative number for each neighbouring pair, so the added names and the three
    // constants come out in strictly rising, case-blind order.
    EXPECT_LT(TVarList::Compare(names[i - 1], names[i]), 0) << names[i - 1] << " / " << names[i];
  }
  for (const char* name : {"ZETA", "alpha", "Mid", "beta", "_X", "A1"}) EXPECT_NE(k.VarList().Lookup(name), nullptr);
}

TEST(Component, RaiseHostErrorUsesTheHandlersText) {
  TKorvo k;
  // With no ErrorProc set, the error text after the prefix is empty.
  EXPECT_EQ(ErrorOf([&] { k.RaiseHostError(5); }), "script: ");
  std::int32_t seen = 0;
  // The handler gets the code and an empty message to fill in; its text is used as it stands, so
  // the %s below stays unexpanded.
  k.ErrorProc = [&](std::int32_t code, std::string& message) {
    seen = code;
    EXPECT_TRUE(message.empty());
    message = "失敗しました %s";
  };
  EXPECT_EQ(ErrorOf([&] { k.RaiseHostError(5); }), "script: 失敗しました %s") << "the host's text is not a pattern";
  EXPECT_EQ(seen, 5);
}

}  // namespace
}  // namespace korvo
