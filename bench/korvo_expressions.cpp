// Korvo's hot paths: tokenizing, and evaluating the expressions a caption script runs every cycle.
#include <benchmark/benchmark.h>

#include <string>

#include "script/korvo.h"

namespace {

// Repeats two script lines until at least 10240 bytes, then cuts to exactly 10240, so the text may
// end in the middle of a token.
std::string TenKilobytesOfScript() {
  // The two lines mix keywords, operators, a // tail, a $FF literal, a 1.5e-3 exponent, #13#10 and
  // CRLF line ends.
  const std::string line =
      "if (SLifePer >= 50) and (ACLine = 1) then result := '  - AC ' + IntToStr(SLifePer) + '%' // charge\r\n"
      "for i := 1 to 10 do s := s + Copy('abcdef', i, 2) + #13#10; x := $FF + 1.5e-3 * y;\r\n";
  std::string text;
  while (text.size() < 10 * 1024) text += line;
  text.resize(10 * 1024);
  return text;
}

void BM_Tokenize10KB(benchmark::State& state) {
  const std::string text = TenKilobytesOfScript();
  for (auto _ : state) {
    korvo::TKRVParser p(text);
    std::size_t tokens = 0;
    while (p.Next() != korvo::tkEOF) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  // Each iteration tokenizes the whole 10240-byte text, so the reported throughput is iterations
  // times that size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Tokenize10KB);

// The variables are set up once, outside the timed loops, so each benchmark times only the
// evaluation of its expression.
class Engine {
 public:
  Engine() {
    k.AddIntVar("SLifePer", true, 87);
    k.AddIntVar("a", false, 4);
    k.AddIntVar("b", false, 5);
    k.AddIntVar("c", false, 3);
    k.AddStrVar("s", "abcdef", false);
  }
  korvo::TKorvo k;
};

void BM_EvalString_IntToStrPercent(benchmark::State& state) {
  Engine e;
  for (auto _ : state) benchmark::DoNotOptimize(e.k.EvalString("IntToStr(SLifePer) + '%'"));
}
BENCHMARK(BM_EvalString_IntToStrPercent);

void BM_EvalInteger_Arithmetic(benchmark::State& state) {
  Engine e;
  // The operands come from Engine: a = 4, b = 5, c = 3.
  for (auto _ : state) benchmark::DoNotOptimize(e.k.EvalInteger("(a + b * 3) div 2 > c"));
}
BENCHMARK(BM_EvalInteger_Arithmetic);

void BM_EvalString_CopyThreeArguments(benchmark::State& state) {
  Engine e;
  for (auto _ : state) benchmark::DoNotOptimize(e.k.EvalString("Copy(s, 2, 3)"));
}
BENCHMARK(BM_EvalString_CopyThreeArguments);

}  // namespace
