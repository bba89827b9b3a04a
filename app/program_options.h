#pragma once
// The options of tavrel. They are recognised only as these exact words, before anything else, so
// that none of them can start or stop the overlay by accident; every other argument, "-" signs and all,
// is an interval or a script file under the command-line rules.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// Every option, one line each: its enumerator of ProgramOption and its exact word.
#define TAVREL_PROGRAM_OPTIONS(OPTION) \
  OPTION(Help, "--help")               \
  OPTION(Version, "--version")         \
  OPTION(Stop, "--stop")               \
  OPTION(Print, "--print")             \
  OPTION(PrintJson, "--print=json")

enum class ProgramOption {
#define TAVREL_PROGRAM_OPTION_ID(option, word) option,
  TAVREL_PROGRAM_OPTIONS(TAVREL_PROGRAM_OPTION_ID)
#undef TAVREL_PROGRAM_OPTION_ID
};

struct ProgramOptionRow {
  std::string_view word;
  ProgramOption option;
};

// Every option, one row each.
std::span<const ProgramOptionRow> ProgramOptionRows();

// The option of the first argument that is exactly one of the words; none when no argument is.
std::optional<ProgramOption> FindProgramOption(const std::vector<std::string>& arguments);

// The arguments without the first one that is exactly the option's word: what the command-line rules
// read when the option runs Tavrel (--print).
std::vector<std::string> ArgumentsWithoutOption(const std::vector<std::string>& arguments, ProgramOption option);

// The usage text, naming the exclusion list's path.
std::string UsageText(const std::string& exclusion_list_path);

// The version line of a program: its name and the version of this build.
std::string VersionLine(std::string_view program_name);

}  // namespace tavrel
