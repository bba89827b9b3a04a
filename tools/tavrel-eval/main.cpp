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
#include "app/error_text.h"
#include "app/program_options.h"
#include "app/script_host.h"
#include "app/script_services.h"
#include "app/whole_number.h"
#include "messages/messages.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/user_language.h"
#include "script/krv_parser.h"

namespace tavrel {
namespace {

constexpr int kScriptFailed = 1;
constexpr int kUsageError = 2;

// The catalogue keeps its texts NUL-terminated, as the C printing functions here need them. Asked for
// when printed, so that it is in the language chosen at start-up.
const char* Usage() { return messages::MessageText(messages::MessageId::EvalUsage).data(); }

using messages::FormatText;
using messages::MessageId;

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
  if (eq == std::string::npos) throw UsageError(FormatText(MessageId::EvalSetNeedsPair, {item}));
  const auto name = PublishedIntegerName(item.substr(0, eq));
  if (!name) throw UsageError(FormatText(MessageId::EvalNotPublishedName, {item.substr(0, eq)}));
  const auto number = ParseInt64(item.substr(eq + 1));
  if (!number) throw UsageError(FormatText(MessageId::EvalNotInt64, {item.substr(eq + 1)}));
  options.sets.emplace_back(*name, *number);
}

void SetRuns(Options& options, const std::string& text) {
  const auto number = ParseInt64(text);
  if (!number || *number < 1) throw UsageError(FormatText(MessageId::EvalBadRuns, {text}));
  options.runs = static_cast<long>(*number);
}

int PrintUsage();
int PrintVersion();

// One option: its name, its argument (empty when it takes none), and what it does. An option either
// sets something while the arguments are read in order, or answers at once wherever it stands and ends
// the program with the status it returns. The usage text describing them is the catalogue's.
struct OptionRow {
  std::string_view name;
  std::string_view argument;
  void (*set)(Options& options, const std::string& value);
  int (*answer)();
};

constexpr OptionRow kOptionRows[] = {
    {"--set", "NAME=VALUE", SetName, nullptr},
    {"--define", "SYMBOL", [](Options& options, const std::string& symbol) { options.defines.push_back(symbol); },
     nullptr},
    {"--runs", "N", SetRuns, nullptr},
    {"--status", "", [](Options& options, const std::string&) { options.status = true; }, nullptr},
    {"--help", "", nullptr, PrintUsage},
    {"--version", "", nullptr, PrintVersion},
};

int PrintUsage() {
  std::fputs(Usage(), stdout);
  return 0;
}

int PrintVersion() {
  std::printf("%s\n", VersionLine("tavrel-eval").c_str());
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
      if (i + 1 >= args.size()) throw UsageError(FormatText(MessageId::EvalOptionNeedsValue, {arg}));
      return args[++i];
    };
    const OptionRow* option = FindOption(arg);
    // An option without an argument given a value, and one that answers at once, count as unknown here.
    if (option != nullptr && option->set != nullptr && (!option->argument.empty() || !inline_value)) {
      option->set(options, option->argument.empty() ? std::string() : value());
    } else if (arg == "--") {
      for (++i; i < args.size(); ++i) {
        if (options.script) throw UsageError(FormatText(MessageId::EvalOneScript));
        options.script = args[i];
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError(FormatText(MessageId::EvalUnknownOption, {args[i]}));
    } else {
      if (options.script) throw UsageError(FormatText(MessageId::EvalOneScript));
      options.script = arg;
    }
  }
  if (options.status && options.script) throw UsageError(FormatText(MessageId::EvalStatusTakesNoScript));
  if (!options.status && !options.script) throw UsageError(FormatText(MessageId::EvalNoScript));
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
    std::fprintf(stderr, "tavrel-eval: %s\n\n%s", e.text().c_str(), Usage());
    return kUsageError;
  } catch (const std::exception& e) {
    const std::string text = FormatText(MessageId::EvalUnreadableScript, {ErrorText(e)});
    std::fprintf(stderr, "tavrel-eval: %s\n", text.c_str());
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
      std::string text;
      try {
        text = host.Run();
      } catch (const korvo::EKorvoBase& e) {
        throw EScriptFailure(e, *options.script, host.Interpreter().Source(), host.Interpreter().Services().CodePage);
      }
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    }
    return 0;
  } catch (const EScriptFailure& e) {
    std::fflush(stdout);
    const std::string printed = PrintedErrorText(e, "tavrel-eval", TerminalColumns());
    std::fwrite(printed.data(), 1, printed.size(), stderr);
    return kScriptFailed;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", ErrorText(e).c_str());
    return kScriptFailed;
  }
}

}  // namespace
}  // namespace tavrel

int main(int argc, char** argv) {
  tavrel::messages::SetMessageLanguage(tavrel::platform::UserLanguage());
  return tavrel::Run(std::vector<std::string>(argv + 1, argv + argc));
}
