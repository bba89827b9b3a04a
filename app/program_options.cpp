/*
 * Builds a compile-time table of word and enumerator rows from the same macro that defines the
 * enum, so the two always match, and answers every lookup by exact string comparison against that
 * table.
 */
#include "app/program_options.h"

#include <algorithm>
#include <array>

#include "messages/messages.h"

namespace tavrel {

namespace {

constexpr std::array kRows{
#define TAVREL_PROGRAM_OPTION_ROW(option, word) ProgramOptionRow{word, ProgramOption::option},
    TAVREL_PROGRAM_OPTIONS(TAVREL_PROGRAM_OPTION_ROW)
#undef TAVREL_PROGRAM_OPTION_ROW
};

}  // namespace

std::span<const ProgramOptionRow> ProgramOptionRows() { return kRows; }

// Arguments form the outer loop, so the earliest matching argument wins whatever its place in the
// table; "--print=json" matches only itself, never "--print".
std::optional<ProgramOption> FindProgramOption(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    for (const ProgramOptionRow& row : kRows) {
      if (argument == row.word) return row.option;
    }
  }
  return std::nullopt;
}

std::vector<std::string> ArgumentsWithoutOption(const std::vector<std::string>& arguments, ProgramOption option) {
  std::vector<std::string> rest = arguments;
  for (auto it = rest.begin(); it != rest.end(); ++it) {
    const auto row = std::find_if(kRows.begin(), kRows.end(), [&](const ProgramOptionRow& r) { return r.word == *it; });
    // Only the first argument carrying this option's word is removed; a repeated word and any
    // other option stay in the result.
    if (row != kRows.end() && row->option == option) {
      rest.erase(it);
      break;
    }
  }
  return rest;
}

std::string UsageText(const std::string& exclusion_list_path) {
  return messages::FormatText(messages::MessageId::TavrelUsage, {exclusion_list_path});
}

std::string VersionLine(std::string_view program_name) {
  return messages::FormatText(messages::MessageId::ProgramVersion, {program_name, TAVREL_VERSION});
}

}  // namespace tavrel
