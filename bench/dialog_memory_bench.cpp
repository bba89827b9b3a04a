// Resident size of the calling process around dialogs. The dialogs live in tavrel-dialog, so the caller
// should not grow; the companion's own size is reported beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "platform/linux/dialog_client.h"
#include "tests/e2e/dialogs/x_tools.h"
#include "tests/support/private_x_server.h"

namespace {

using tavrel::e2e::RunTool;
using tavrel::e2e::ScopedDisplay;
using tavrel::testing::PrivateXServer;
using namespace std::chrono_literals;

// A field of /proc/PID/status in kB ("self" for this process); -1 when it cannot be read.
long StatusKb(const std::string& pid, const std::string& field) {
  std::ifstream in("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Plays the user: waits for the box, notes the companion's size, presses Return.
long AnswerBox(const std::string& title) {
  for (int i = 0; i < 200; ++i) {
    const auto ids = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
    std::string window;
    if (ids && (std::istringstream(*ids) >> window)) {
      long companion_kb = -1;
      if (const auto pid = RunTool({"xdotool", "getwindowpid", window})) {
        companion_kb = StatusKb(pid->substr(0, pid->find('\n')), "VmRSS");
      }
      if (!RunTool({"xdotool", "windowactivate", "--sync", window})) RunTool({"xdotool", "windowfocus", window});
      RunTool({"xdotool", "key", "Return"});
      return companion_kb;
    }
    std::this_thread::sleep_for(50ms);
  }
  return -1;
}

void BM_MessageBoxRoundTrip(benchmark::State& state) {
  PrivateXServer x(PrivateXServer::WindowManager::kOpenbox);
  ScopedDisplay display(x.Display().c_str());
  tavrel::platform::DialogClient client;
  long companion_kb = 0;
  int answered = 0;
  const auto round_trip = [&] {
    auto user = std::async(std::launch::async, [] { return AnswerBox("Bench"); });
    const int code = client.MessageBox("text", "Bench", 0);
    companion_kb = std::max(companion_kb, user.get());
    if (code == 1) ++answered;
  };
  // The first box pages in the spawning code and the helper thread's stack; later ones must add nothing.
  const long rss_start = StatusKb("self", "VmRSS");
  round_trip();
  const long rss_before = StatusKb("self", "VmRSS");
  for (auto _ : state) round_trip();
  const long rss_after = StatusKb("self", "VmRSS");
  state.counters["caller_rss_start_kB"] = static_cast<double>(rss_start);
  state.counters["caller_rss_before_kB"] = static_cast<double>(rss_before);
  state.counters["caller_rss_after_kB"] = static_cast<double>(rss_after);
  state.counters["caller_rss_growth_kB"] = static_cast<double>(rss_after - rss_before);
  state.counters["companion_rss_kB"] = static_cast<double>(companion_kb);
  state.counters["answered"] = answered;  // the warm-up box included
}
BENCHMARK(BM_MessageBoxRoundTrip)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The failure path (no display) costs nothing and must stay that way.
void BM_MessageBoxWithoutDisplay(benchmark::State& state) {
  ScopedDisplay display(nullptr);
  tavrel::platform::DialogClient client;
  for (auto _ : state) benchmark::DoNotOptimize(client.MessageBox("text", "caption", 0));
}
BENCHMARK(BM_MessageBoxWithoutDisplay);

}  // namespace

BENCHMARK_MAIN();
