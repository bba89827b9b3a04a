// What Execute keeps of a program between the turns of a loop changes nothing a script can see: random
// scripts, well formed and broken, run with and without the kept forms, and every effect the host sees
// (each call with its arguments, in order), the variables after the run, and the error (message, place)
// must agree byte for byte. A host routine that declares a variable while the script runs changes the
// tables under the kept forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "script/korvo.h"

namespace korvo {
namespace {

// Writes random Korvo: statements of every kind over a few variables, integer expressions that may
// divide by zero, calls with effects, and, now and then, a token dropped, doubled or thrown in.
class ScriptWriter {
 public:
  explicit ScriptWriter(std::uint32_t number) : random_(number) {}

  std::vector<std::string> Script() {
    std::vector<std::string> lines = {"VAR i, j, n: Integer; s: String; r: Real;", "BEGIN"};
    const int count = Pick(1, 6);
    for (int k = 0; k < count; ++k) lines.push_back("  " + Statement(0) + ";");
    lines.emplace_back("END.");
    if (Pick(0, 3) == 0) Break(lines);
    return lines;
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  template <std::size_t N>
  const char* One(const char* const (&words)[N]) {
    return words[Pick(0, static_cast<int>(N) - 1)];
  }

  std::string IntVar() { return One({"i", "j", "n", "n", "SLifePer", "h"}); }

  std::string IntExpr(int depth) {
    switch (depth > 2 ? Pick(0, 2) : Pick(0, 9)) {
      case 0:
        return std::to_string(Pick(-3, 12));
      case 1:
      case 2:
        return IntVar();
      case 3:
        return IntExpr(depth + 1) + " " + One({"+", "-", "*", "div", "mod", "and", "or", "xor", "shl"}) + " " +
               IntExpr(depth + 1);
      case 4:
        return "(" + IntExpr(depth + 1) + ")";
      case 5:
        return IntExpr(depth + 1) + " " + One({"=", "<>", "<", "<=", ">", ">="}) + " " + IntExpr(depth + 1);
      case 6:
        return One({"-", "not ", "+"}) + IntExpr(depth + 1);
      case 7:
        return "Length(s)";
      case 8:
        return "Twice(" + IntExpr(depth + 1) + ")";
      default:
        return IntExpr(depth + 1) + " mod " + IntVar();
    }
  }

  std::string StrExpr() {
    switch (Pick(0, 4)) {
      case 0:
        return "'a'";
      case 1:
        return "s + IntToStr(" + IntExpr(1) + ")";
      case 2:
        return "Copy(s, " + IntExpr(2) + ", 2)";
      case 3:
        return "s + 'x'";
      default:
        return "IntToStr(n)";
    }
  }

  std::string Body(int depth) {
    if (Pick(0, 1) == 0) return Statement(depth + 1);
    std::string body = "BEGIN ";
    const int count = Pick(0, 3);
    for (int k = 0; k < count; ++k) body += Statement(depth + 1) + "; ";
    return body + "END";
  }

  std::string Statement(int depth) {
    switch (depth > 2 ? Pick(0, 3) : Pick(0, 14)) {
      case 0:
      case 1:
        return One({"i", "j", "n"}) + std::string(" := ") + IntExpr(0);
      case 2:
        return "s := " + StrExpr();
      case 3:
        return "Print(" + (Pick(0, 1) == 0 ? StrExpr() : "IntToStr(" + IntExpr(0) + ")") + ")";
      case 4:
        return "IF " + IntExpr(0) + " THEN " + Body(depth) + (Pick(0, 1) == 0 ? " ELSE " + Body(depth) : "");
      case 5:
        return "FOR " + std::string(One({"i", "j"})) + " := " + IntExpr(1) + (Pick(0, 3) == 0 ? " DOWNTO " : " TO ") +
               IntExpr(1) + " DO " + Body(depth);
      case 6:
        return "WHILE n < " + std::to_string(Pick(0, 6)) + " DO BEGIN n := n + 1; " + Statement(depth + 1) + " END";
      case 7:
        return "REPEAT n := n + 1; " + Statement(depth + 1) + " UNTIL n > " + std::to_string(Pick(0, 6));
      case 8:
        return "CASE " + IntExpr(0) + " OF 0: " + Statement(depth + 1) + "; 1, 3..5: " + Statement(depth + 1) +
               (Pick(0, 1) == 0 ? "; ELSE " + Statement(depth + 1) : "") + " END";
      case 9:
        return One({"BREAK", "CONTINUE", "EXIT"});
      case 10:
        return "Grow";
      case 11:
        return "r := r + " + IntExpr(1) + " / 2";
      case 12:
        return "Sleep(0)";
      case 13:
        return "n := Twice(" + IntExpr(1) + ") + 1";
      default:
        return "BEGIN " + Statement(depth + 1) + "; " + Statement(depth + 1) + " END";
    }
  }

  // Drops, doubles or throws in a token somewhere: a broken script must fail alike both ways.
  void Break(std::vector<std::string>& lines) {
    std::string& line = lines[static_cast<std::size_t>(Pick(1, static_cast<int>(lines.size()) - 1))];
    if (line.empty()) return;
    const auto at = static_cast<std::size_t>(Pick(0, static_cast<int>(line.size()) - 1));
    switch (Pick(0, 2)) {
      case 0:
        line.erase(at, 1);
        break;
      case 1:
        line.insert(at, " " + std::string(One({"END", ";", "ELSE", "'", "(", ")", ",", "THEN", "DO", ":"})) + " ");
        break;
      default:
        line.insert(at, line.substr(at, 3));
        break;
    }
  }

  std::mt19937 random_;
};

// Everything the host sees of one run.
std::string Trace(const std::vector<std::string>& source, bool keep) {
  // A loop that does not end is cut after as many statements both ways.
  int statements = 0;
  TKorvoServices services;
  services.Cancelled = [&] { return ++statements > 5000; };
  TKorvo k(services);
  k.SetKeptForms(keep);
  k.AddStrVar("result", "", false);
  k.AddIntVar("SLifePer", true, 87);
  k.AddIntVar("h", false, 5);
  k.DeclarePrototype() = {"procedure Print(S:String);Index 1;", "procedure Grow;Index 2;",
                          "function Twice(X:Integer):Integer;Index 3;"};
  std::string seen;
  int grown = 0;
  k.ProcParam = [&](const std::string& name, std::int32_t index, const TParamList& args, std::int32_t& err) {
    seen += name + "(" + (args.empty() ? "" : args[0].Record.StrValue) + ") ";
    // A host that adds a variable under the running script.
    if (index == 2 && grown < 3) k.AddIntVar("g" + std::to_string(grown++), false, 0);
    err = 0;
  };
  k.IntFuncParam = [&](const std::string&, std::int32_t, const TParamList& args, std::int32_t& err,
                       std::int64_t& value) {
    // Wraps like the engine's own arithmetic, so a script that doubles past the range is no fault of the host.
    value = static_cast<std::int64_t>(static_cast<std::uint64_t>(args[0].Record.IntValue) * 2U);
    seen += "Twice(" + std::to_string(args[0].Record.IntValue) + ") ";
    err = 0;
  };
  k.Source() = source;
  try {
    k.Execute();
  } catch (const EKorvoBase& e) {
    seen += std::string("error[") + e.what() + "] at " + std::to_string(e.Place().InSource.Line) + ":" +
            std::to_string(e.Place().InSource.Column);
  } catch (const ERunCancelled&) {
    seen += "cancelled";
  }
  for (const char* name : {"i", "j", "n", "h"}) {
    const TVarRecord* var = k.VarList().Lookup(name);
    if (var != nullptr) seen += std::string(" ") + name + "=" + std::to_string(var->IntValue);
  }
  if (const TVarRecord* r = k.VarList().Lookup("r")) seen += " r=" + std::to_string(r->RealValue);
  seen += " s=" + k.GetStrVar("s");
  return seen;
}

TEST(KeptForms, RandomScriptsRunAlikeWithAndWithout) {
  int failed = 0;
  int errors = 0;
  for (std::uint32_t number = 1; number <= 3000; ++number) {
    const std::vector<std::string> source = ScriptWriter(number).Script();
    const std::string kept = Trace(source, true);
    const std::string read = Trace(source, false);
    if (read.find("error[") != std::string::npos) ++errors;
    if (kept != read && ++failed <= 5) {
      std::string text;
      for (const std::string& line : source) text += line + "\n";
      ADD_FAILURE() << "script number " << number << "\n" << text << "kept: " << kept << "\nread: " << read;
    }
  }
  EXPECT_EQ(failed, 0);
  // The scripts reach the error paths too, not only the good ones.
  EXPECT_GT(errors, 300);
  EXPECT_LT(errors, 2700);
}

// A loop whose body the script changes under it cannot happen (the text is fixed), but the tables
// can: a variable declared by the host in the middle of a loop, a name that was no variable becoming
// one, is found from then on, as when every turn reads its text again.
TEST(KeptForms, ANameTheHostDeclaresMidLoopIsFoundFromThenOn) {
  for (const bool keep : {true, false}) {
    TKorvo k;
    k.SetKeptForms(keep);
    k.AddIntVar("n", false, 0);
    k.DeclarePrototype() = {"procedure Grow;Index 2;"};
    k.ProcParam = [&](const std::string&, std::int32_t, const TParamList&, std::int32_t& err) {
      if (!k.VarList().Lookup("late")) k.AddIntVar("late", false, 40);
      err = 0;
    };
    k.Source() = {"WHILE n < 3 DO BEGIN", "  n := n + 1;", "  IF n = 2 THEN Grow;", "  IF n = 3 THEN n := late + n;",
                  "END;"};
    k.Execute();
    EXPECT_EQ(k.VarList().Lookup("n")->IntValue, 43) << keep;
  }
}

}  // namespace
}  // namespace korvo
