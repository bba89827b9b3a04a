// Whole scripts through Execute: the caption script a host runs once per refresh cycle, and a FOR
// loop of 100000 iterations with integer arithmetic and string building, beside the same loop run by
// Python 3 (best of three runs in its own process, timed by its own CPU clock). Counters: python_ms,
// and korvo_per_python, the ratio of the CPU times. The same loop once more with a cancellation check
// installed as a host does it (a flag set by a signal handler, and a byte another process may set),
// which the engine asks at every statement.
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "script/korvo.h"

namespace {

// The host side of a caption run: the published values and the result variable.
void Publish(korvo::TKorvo& k) {
  k.DeclarePrototype() = {"procedure Print(S:String);Index 1;"};
  k.AddStrVar("result", "", false);
  k.AddIntVar("ScVer", true, 10);
  k.AddIntVar("TvVer", true, 120);
  k.AddIntVar("GetTickCont", true, 123456);
  k.AddIntVar("SLifePer", true, 87);
  k.AddIntVar("SLifeTime", true, 5400);
  k.AddIntVar("SFullTime", true, 10800);
  for (const char* flag : {"FGACLine", "FGHigh", "FGLow", "FGCritical", "FGCharging", "FGNobattery", "FGUnknown"}) {
    k.AddIntVar(flag, true, 0);
  }
}

const std::vector<std::string> kCaption = {
    "VAR h, m: Integer; mm: String;",
    "BEGIN",
    "  IF FGCharging THEN result := '  - Charging ' ELSE result := '  - ';",
    "  h := SLifeTime div 3600;",
    "  m := SLifeTime mod 3600 div 60;",
    "  IF m < 10 THEN mm := '0' + IntToStr(m) ELSE mm := IntToStr(m);",
    "  result := result + IntToStr(SLifePer) + '% ' + IntToStr(h) + ':' + mm;",
    "END.",
};

void BM_CaptionScript(benchmark::State& state) {
  korvo::TKorvo k;
  Publish(k);
  k.Source() = kCaption;
  for (auto _ : state) {
    k.SetStrVar("result", "");
    k.Execute();
    benchmark::DoNotOptimize(k.GetStrVar("result"));
  }
  if (k.GetStrVar("result") != "  - 87% 1:30") state.SkipWithError("unexpected caption");
}
BENCHMARK(BM_CaptionScript);

const std::vector<std::string> kLoop = {
    "VAR i, n: Integer; s: String;",      "BEGIN",
    "  FOR i := 1 TO 100000 DO",          "  BEGIN",
    "    n := n + i * 3 mod 7;",          "    s := s + IntToStr(i mod 10);",
    "    IF Length(s) > 20 THEN s := ''", "  END;",
    "  result := IntToStr(n) + '/' + s",  "END.",
};

constexpr const char* kPythonLoop =
    "import time\n"
    "t = time.process_time()\n"
    "n = 0\n"
    "s = ''\n"
    "for i in range(1, 100001):\n"
    "    n = n + i * 3 % 7\n"
    "    s = s + str(i % 10)\n"
    "    if len(s) > 20:\n"
    "        s = ''\n"
    "t = time.process_time() - t\n"
    "print(t, str(n) + '/' + s)\n";

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds Python 3 takes for the loop, or a negative value when it cannot be run.
double PythonSeconds(std::string& result) {
  const std::string command = "python3 -c \"$(cat <<'PY'\n" + std::string(kPythonLoop) + "PY\n)\"";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return -1;
  double seconds = -1;
  char text[256] = {};
  if (std::fscanf(pipe.get(), "%lf %255s", &seconds, text) != 2) return -1;
  result = text;
  return seconds;
}

void BM_ForLoop100000(benchmark::State& state) {
  korvo::TKorvo k;
  Publish(k);
  k.Source() = kLoop;
  // Both sides are timed in CPU seconds of their own process, so a busy machine skews neither.
  const double started = CpuSeconds();
  for (auto _ : state) k.Execute();
  const double korvo_seconds = (CpuSeconds() - started) / static_cast<double>(state.iterations());
  std::string python;
  double best = -1;
  for (int run = 0; run < 3; ++run) {
    const double s = PythonSeconds(python);
    if (s >= 0 && (best < 0 || s < best)) best = s;
  }
  if (best < 0) {
    state.SkipWithError("python3 did not run");
    return;
  }
  if (python != k.GetStrVar("result")) state.SkipWithError("Python computed something else");
  state.counters["python_ms"] = best * 1e3;
  state.counters["korvo_per_python"] = korvo_seconds / best;
}
BENCHMARK(BM_ForLoop100000)->Unit(benchmark::kMillisecond)->Iterations(5);

std::atomic<bool> g_signalled{false};
volatile unsigned char g_shared_byte = 0;

void BM_ForLoop100000WithCancelCheck(benchmark::State& state) {
  korvo::TKorvoServices services;
  services.Cancelled = [] { return g_signalled.load(std::memory_order_relaxed) || g_shared_byte != 0; };
  korvo::TKorvo k(services);
  Publish(k);
  k.Source() = kLoop;
  for (auto _ : state) k.Execute();
}
BENCHMARK(BM_ForLoop100000WithCancelCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
