/*
 * Checks that TVarList keeps its names in strictly increasing Compare order and finds each one
 * under any ASCII letter case, while entries arrive out of order and are deleted by index. The
 * test keeps a plain list of the names that should be present, and the check lambda compares the
 * table against it after each phase.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "script/tables.h"

namespace korvo {
namespace {

// 37 and the prime 101 share no factor, so i from 0 to 100 gives 101 distinct numbers in scrambled
// order: i=1 gives "v37", and i=2 gives "Var_74".
std::string NameOf(int i) { return (i % 2 ? "v" : "Var_") + std::to_string((i * 37) % 101); }

// Swaps upper and lower ASCII letters and leaves digits and '_' alone, so "Var_74" becomes
// "vAR_74" and a hit proves the lookup ignores case.
std::string Flipped(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return s;
}

// Every name is found at its sorted position in any letter case, through growth, deletions and
// additions between the lookups.
TEST(SortedTable, FindsEveryNameThroughAddsAndDeletes) {
  TVarList table;
  std::vector<std::string> present;
  auto check = [&] {
    ASSERT_EQ(table.Count(), present.size());
    for (std::size_t at = 1; at < table.Count(); ++at)
      EXPECT_LT(TVarList::Compare(table.Name(at - 1), table.Name(at)), 0);
    for (const std::string& name : present) {
      const auto at = table.Find(Flipped(name));
      ASSERT_TRUE(at.has_value()) << name;
      EXPECT_EQ(table.Name(*at), name);
      EXPECT_EQ(table.Item(*at).StrValue, name);
    }
  };
  for (int i = 0; i < 101; ++i) {
    auto rec = std::make_unique<TVarRecord>();
    rec->StrValue = NameOf(i);
    table.Add(NameOf(i), std::move(rec));
    present.push_back(NameOf(i));
    if (i % 10 == 0) check();
  }
  check();
  // Every third entry goes, searched for in between; then new names come in among the rest.
  for (std::size_t at = table.Count(); at-- > 0;) {
    if (at % 3 == 0) {
      const std::string gone = table.Name(at);
      table.Delete(at);
      present.erase(std::find(present.begin(), present.end(), gone));
      EXPECT_EQ(table.Lookup(gone), nullptr) << gone;
    }
  }
  check();
  for (const char* name : {"a", "Z", "_", "m1", "Var_1000"}) {
    auto rec = std::make_unique<TVarRecord>();
    rec->StrValue = name;
    table.Add(name, std::move(rec));
    present.emplace_back(name);
  }
  check();
  // Prefixes of stored names, such as "Var_74" and "v37", must not count as matches.
  EXPECT_FALSE(table.Find("").has_value());
  EXPECT_FALSE(table.Find("Var_").has_value());
  EXPECT_FALSE(table.Find("v").has_value());
}

TEST(SortedTable, EmptyTableFindsNothing) {
  TVarList table;
  EXPECT_FALSE(table.Find("x").has_value());
  EXPECT_EQ(table.Lookup(""), nullptr);
}

}  // namespace
}  // namespace korvo
