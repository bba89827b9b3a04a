// Runs every script of tests/script/programs and checks the expectations written inside it:
//   // expect: NAME = VALUE        a variable after the run (INTEGER, REAL as FloatToStr, 'STRING';
//                                  \r and \n stand for CR and LF)
//   // expect output: TEXT         the next line printed with Print, in order
//   // expect error: MESSAGE       the run ends with this message
//   // runs: N                     Execute N times (default 1); expectations hold after the last run
//   // string limit: N             the longest string the run may build (default the engine's own)
// The host publishes what the caption host publishes, with fixed values, and serves Print.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/korvo.h"
#include "tests/script/statement_fixture.h"

namespace korvo {
namespace {

namespace fs = std::filesystem;

struct Program {
  std::string name;
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::string> output;
  std::string error;
  int runs = 1;
  std::size_t string_limit = kMaxStringLength;
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

std::string Unescaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'r' || s[i + 1] == 'n')) {
      out += s[++i] == 'r' ? '\r' : '\n';
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string Trimmed(std::string s) {
  const auto first = s.find_first_not_of(" \t\r");
  const auto last = s.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

Program Load(const fs::path& path) {
  Program p;
  p.name = path.stem().string();
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    p.lines.push_back(line);
    const auto at = line.find("// ");
    if (at == std::string::npos) continue;
    const std::string note = line.substr(at + 3);
    if (note.rfind("expect output: ", 0) == 0) {
      p.output.push_back(note.substr(15));
    } else if (note.rfind("expect error: ", 0) == 0) {
      p.error = Trimmed(note.substr(14));
    } else if (note.rfind("expect: ", 0) == 0) {
      const std::string rest = note.substr(8);
      const auto eq = rest.find('=');
      p.values.emplace_back(Trimmed(rest.substr(0, eq)), Unescaped(Trimmed(rest.substr(eq + 1))));
    } else if (note.rfind("runs: ", 0) == 0) {
      p.runs = std::stoi(note.substr(6));
    } else if (note.rfind("string limit: ", 0) == 0) {
      p.string_limit = static_cast<std::size_t>(std::stoull(note.substr(14)));
    }
  }
  return p;
}

std::vector<Program> LoadAll() {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(KORVO_PROGRAMS_DIR)) {
    if (entry.path().extension() == ".krv") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<Program> programs;
  for (const auto& path : paths) programs.push_back(Load(path));
  return programs;
}

class Programs : public testing::TestWithParam<Program> {};

TEST_P(Programs, RunAsExpected) {
  const Program& p = GetParam();
  ASSERT_FALSE(p.values.empty() && p.output.empty() && p.error.empty()) << "no expectation in " << p.name;
  TKorvo k;
  k.SetMaxStringLength(p.string_limit);
  std::vector<std::string> printed;
  k.DeclarePrototype() = {"procedure Print(S:String);Index 1;"};
  k.ProcParam = [&](const std::string&, std::int32_t, const TParamList& args, std::int32_t& err) {
    printed.push_back(args[0].Record.StrValue);
    err = 0;
  };
  k.AddStrVar("result", "", false);
  const std::pair<const char*, std::int64_t> published[] = {
      {"ScVer", 10},        {"TvVer", 120},     {"GetTickCont", 123456}, {"SLifePer", 87}, {"SLifeTime", 5400},
      {"SFullTime", 10800}, {"FGACLine", 0},    {"FGHigh", -1},          {"FGLow", 0},     {"FGCritical", 0},
      {"FGCharging", 0},    {"FGNobattery", 0}, {"FGUnknown", 0}};
  for (const auto& [name, value] : published) k.AddIntVar(name, true, value);
  k.Source() = p.lines;

  std::string error;
  for (int run = 0; run < p.runs && error.empty(); ++run) {
    try {
      k.Execute();
    } catch (const EKorvoBase& e) {
      error = e.what();
    }
  }
  EXPECT_EQ(error, p.error);
  for (const auto& [name, value] : p.values) EXPECT_EQ(testing_support::ValueOf(k, name), value) << name;
  EXPECT_EQ(printed, p.output);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Programs, testing::ValuesIn(LoadAll()),
                         [](const testing::TestParamInfo<Program>& param) {
                           std::string name = param.param.name;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

}  // namespace
}  // namespace korvo
