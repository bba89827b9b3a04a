#include "app/program_options.h"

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

std::optional<ProgramOption> FindProgramOption(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    for (const ProgramOptionRow& row : kRows) {
      if (argument == row.word) return row.option;
    }
  }
  return std::nullopt;
}

std::string UsageText(const std::string& exclusion_list_path) {
  return messages::FormatText(messages::MessageId::TavrelUsage, {exclusion_list_path});
}

std::string VersionLine(std::string_view program_name) {
  return messages::FormatText(messages::MessageId::ProgramVersion, {program_name, TAVREL_VERSION});
}

}  // namespace tavrel
