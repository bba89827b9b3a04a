/*
 * Checks how option words on the command line are found, removed and described. FindProgramOption
 * answers with the first argument, in order, that matches an option word exactly.
 * ArgumentsWithoutOption takes that word out once, so the rest goes on to the command-line rules.
 * UsageText must name every row of ProgramOptionRows in each message language.
 */
#include "app/program_options.h"

#include <gtest/gtest.h>

#include "messages/messages.h"

namespace tavrel {
namespace {

// One argument list and the option expected from it, nullopt when no argument is an option.
struct Case {
  std::vector<std::string> args;
  std::optional<ProgramOption> expected;
};

TEST(ProgramOptionsTest, OnlyTheExactWordsAreOptions) {
  const Case cases[] = {
      {{}, std::nullopt},
      {{"--help"}, ProgramOption::Help},
      {{"--version"}, ProgramOption::Version},
      {{"--stop"}, ProgramOption::Stop},
      {{"--print"}, ProgramOption::Print},
      {{"--print=json"}, ProgramOption::PrintJson},
      {{"battery.krv", "--print=json", "500"}, ProgramOption::PrintJson},
      // Wherever it stands; the first one answers.
      {{"battery.krv", "500", "--version"}, ProgramOption::Version},
      {{"--stop", "--help"}, ProgramOption::Stop},
      {{"500", "--help", "--stop"}, ProgramOption::Help},
      // Nothing else is an option: these stay arguments under the command-line rules.
      {{"-h"}, std::nullopt},
      {{"-help"}, std::nullopt},
      {{"--HELP"}, std::nullopt},
      {{"--help=1"}, std::nullopt},
      {{" --stop"}, std::nullopt},
      {{"--stop "}, std::nullopt},
      {{"--stopp"}, std::nullopt},
      {{"--print=JSON"}, std::nullopt},
      {{"--print=plain"}, std::nullopt},
      {{"--print="}, std::nullopt},
      {{"--"}, std::nullopt},
      {{"--quit", "500"}, std::nullopt},
      {{""}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets each argument so that an empty argument, or one with a leading or trailing space,
    // stays visible in the failure message.
    for (const std::string& arg : c.args) shown += "[" + arg + "]";
    EXPECT_EQ(FindProgramOption(c.args), c.expected) << shown;
  }
}

// The option's word is no interval and no script: the rules read what is left, the last argument included.
TEST(ProgramOptionsTest, TheOptionsWordLeavesTheArgumentsOnce) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(ArgumentsWithoutOption({"battery.krv", "500", "--print"}, ProgramOption::Print),
            (Args{"battery.krv", "500"}));
  // Only the first match of the exact word goes: here "--print=json" is removed and the plain
  // "--print" after it stays an argument.
  EXPECT_EQ(ArgumentsWithoutOption({"--print=json", "--print", "500"}, ProgramOption::PrintJson),
            (Args{"--print", "500"}));
  EXPECT_EQ(ArgumentsWithoutOption({"--print", "--print"}, ProgramOption::Print), (Args{"--print"}));
}

TEST(ProgramOptionsTest, UsageNamesEveryOptionAndTheExclusionListInBothLanguages) {
  for (messages::Language language : {messages::Language::Original, messages::Language::English}) {
    messages::SetMessageLanguage(language);
    const std::string usage = UsageText("/home/someone/.config/tavrel/tavrel.tvx");
    EXPECT_NE(usage.find("/home/someone/.config/tavrel/tavrel.tvx"), std::string::npos) << usage;
    EXPECT_EQ(usage.find("%s"), std::string::npos) << usage;
    for (const ProgramOptionRow& row : ProgramOptionRows()) {
      EXPECT_NE(usage.find(row.word), std::string::npos) << row.word << " in\n" << usage;
    }
  }
  // The message language is global, so the default is restored for the tests that run after this
  // one.
  messages::SetMessageLanguage(messages::Language::Original);
}

}  // namespace
}  // namespace tavrel
