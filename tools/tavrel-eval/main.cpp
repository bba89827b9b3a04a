// tavrel-eval: runs a caption script the way Tavrel does and prints the text it produces, so that a
// script can be tried before it is installed.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/battery_status.h"
#include "app/script_host.h"
#include "app/script_services.h"
#include "app/whole_number.h"
#include "platform/files.h"
#include "platform/services.h"
#include "script/krv_parser.h"

namespace tavrel {
namespace {

constexpr int kScriptFailed = 1;
constexpr int kUsageError = 2;

// The usage text: kUsageHead, a line per option row, kUsageTail.
constexpr char kUsageHead[] =
    "usage: tavrel-eval [--set NAME=VALUE]... [--define SYMBOL]... [--runs N] SCRIPT\n"
    "       tavrel-eval --status\n"
    "\n"
    "Runs SCRIPT as Tavrel does in script mode and prints the text it leaves in `result`,\n"
    "one line per run. The published names carry the current power status.\n"
    "\n";
constexpr char kUsageTail[] =
    "\n"
    "Exit status: 0 success, 1 the script failed (its message goes to standard error),\n"
    "2 wrong usage or an unreadable script.\n";

struct Options {
  std::vector<std::pair<std::string, std::int64_t>> sets;
  std::vector<std::string> defines;
  long runs = 1;
  bool status = false;
  std::optional<std::string> script;
};

class UsageError {
 public:
  explicit UsageError(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The published INTEGER name as Tavrel spells it, found without regard to letter case.
std::optional<std::string> PublishedIntegerName(std::string_view name) {
  for (const PublishedInteger& published : kPublishedIntegers) {
    if (korvo::EqualsIgnoreCase(published.name, name)) return std::string(published.name);
  }
  return std::nullopt;
}

void SetName(Options& options, const std::string& item) {
  const auto eq = item.find('=');
  if (eq == std::string::npos) throw UsageError("--set takes NAME=VALUE, not '" + item + "'");
  const auto name = PublishedIntegerName(item.substr(0, eq));
  if (!name) throw UsageError("'" + item.substr(0, eq) + "' is not a published INTEGER name");
  const auto number = ParseInt64(item.substr(eq + 1));
  if (!number) throw UsageError("'" + item.substr(eq + 1) + "' is not a signed 64-bit decimal integer");
  options.sets.emplace_back(*name, *number);
}

void SetRuns(Options& options, const std::string& text) {
  const auto number = ParseInt64(text);
  if (!number || *number < 1) throw UsageError("--runs takes a whole number of at least 1, not '" + text + "'");
  options.runs = static_cast<long>(*number);
}

int PrintUsage();
int PrintVersion();

// One option: its name, its argument (empty when it takes none), its help line (a second line after
// "\n"), and what it does. An option either sets something while the arguments are read in order, or
// answers at once wherever it stands and ends the program with the status it returns.
struct OptionRow {
  std::string_view name;
  std::string_view argument;
  std::string_view help;
  void (*set)(Options& options, const std::string& value);
  int (*answer)();
};

constexpr OptionRow kOptionRows[] = {
    {"--set", "NAME=VALUE",
     "give the published INTEGER name NAME (any letter case) the signed\n64-bit decimal VALUE before every run",
     SetName, nullptr},
    {"--define", "SYMBOL", "add the line SYMBOL to the defined symbols that IsDefine looks at",
     [](Options& options, const std::string& symbol) { options.defines.push_back(symbol); }, nullptr},
    {"--runs", "N", "run the script cycle N times (default 1)", SetRuns, nullptr},
    {"--status", "", "print every published name with its current value and exit",
     [](Options& options, const std::string&) { options.status = true; }, nullptr},
    {"--help", "", "print this text and exit", nullptr, PrintUsage},
    {"--version", "", "print the version and exit", nullptr, PrintVersion},
};

// Where an option's help starts on its line.
constexpr std::size_t kHelpColumn = 20;

std::string Usage() {
  std::string text = kUsageHead;
  for (const OptionRow& row : kOptionRows) {
    std::string line = "  " + std::string(row.name);
    if (!row.argument.empty()) line += " " + std::string(row.argument);
    line.resize(kHelpColumn, ' ');
    for (char c : row.help) line += c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, c);
    text += line + "\n";
  }
  return text + kUsageTail;
}

int PrintUsage() {
  std::fputs(Usage().c_str(), stdout);
  return 0;
}

int PrintVersion() {
  std::printf("tavrel-eval %s\n", TAVREL_VERSION);
  return 0;
}

const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : kOptionRows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inline_value;
    if (arg.rfind("--", 0) == 0) {
      if (auto eq = arg.find('='); eq != std::string::npos) {
        inline_value = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    auto value = [&]() -> std::string {
      if (inline_value) return *inline_value;
      if (i + 1 >= args.size()) throw UsageError("option " + arg + " needs a value");
      return args[++i];
    };
    const OptionRow* option = FindOption(arg);
    // An option without an argument given a value, and one that answers at once, count as unknown here.
    if (option != nullptr && option->set != nullptr && (!option->argument.empty() || !inline_value)) {
      option->set(options, option->argument.empty() ? std::string() : value());
    } else if (arg == "--") {
      for (++i; i < args.size(); ++i) {
        if (options.script) throw UsageError("only one SCRIPT may be given");
        options.script = args[i];
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option " + args[i]);
    } else {
      if (options.script) throw UsageError("only one SCRIPT may be given");
      options.script = arg;
    }
  }
  if (options.status && options.script) throw UsageError("--status takes no SCRIPT");
  if (!options.status && !options.script) throw UsageError("no SCRIPT given");
  return options;
}

void PrintStatus(ScriptHost& host) {
  const korvo::TVarList& vars = host.Interpreter().VarList();
  std::vector<std::string_view> names{kResultName};
  for (const PublishedInteger& published : kPublishedIntegers) names.push_back(published.name);
  for (std::string_view name : names) {
    const korvo::TVarRecord& var = *vars.Lookup(name);
    const std::string value = var.VarType == korvo::vtString ? var.StrValue : std::to_string(var.IntValue);
    std::printf("%s=%s\n", std::string(name).c_str(), value.c_str());
  }
}

int Run(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    const OptionRow* option = FindOption(arg);
    if (option != nullptr && option->answer != nullptr) return option->answer();
  }
  Options options;
  std::vector<std::string> source;
  try {
    options = ParseOptions(args);
    if (options.script) source = LoadScriptSource(*options.script);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "tavrel-eval: %s\n\n%s", e.text().c_str(), Usage().c_str());
    return kUsageError;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavrel-eval: cannot read the script: %s\n\n%s", e.what(), Usage().c_str());
    return kUsageError;
  }

  platform::Services services = platform::CreateServices();
  platform::Clock& clock = *services.clock;
  TBatteryStatus status(*services.power);
  try {
    // No display connection: there are no window messages to dispatch.
    ScriptHost host(std::move(source), ScriptServices(services, nullptr));
    for (std::string& symbol : options.defines) host.Interpreter().Define().push_back(std::move(symbol));
    host.SetUp(status, clock);
    if (options.status) {
      PrintStatus(host);
      return 0;
    }
    for (long run = 0; run < options.runs; ++run) {
      host.Update(status, clock);
      for (const auto& [name, value] : options.sets) host.Interpreter().SetIntVar(name, value);
      const std::string text = host.Run();
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", e.what());
    return kScriptFailed;
  }
}

}  // namespace
}  // namespace tavrel

int main(int argc, char** argv) { return tavrel::Run(std::vector<std::string>(argv + 1, argv + argc)); }
