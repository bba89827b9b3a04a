// The running program's idle cost: tavrel at the default interval serves one window under a private
// Xvfb with openbox; the CPU time it uses (utime + stime from /proc/PID/stat) is scaled to seconds per
// hour (and the same from /proc/PID/schedstat, which counts nanoseconds), and its resident size (VmRSS, and the peak
// VmHWM) is read from /proc/PID/status at the end. Beside it, over the same time, a bare loop of 100 ms
// nanosleeps: the wake-ups per second of both (the third field of /proc/PID/schedstat counts the time
// slices a process ran) and tavrel's CPU time as a share of the bare loop's. After the idle time the
// window rewrites its own title a number of times, each a while after the last, and the time until
// tavrel's text is back in it is taken (median and worst, in milliseconds).
// TAVREL_IDLE_SECONDS sets the measuring time (default 60); TAVREL_IDLE_ARGUMENT, when set, is passed to
// tavrel (an interval such as 1000) instead of running it with its defaults; TAVREL_IDLE_PROGRAM measures
// another build of tavrel.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/private_x_server.h"
#include "tests/support/x_test_client.h"

namespace {

namespace fs = std::filesystem;
using tavrel::testing::PrivateXServer;
using tavrel::testing::XTestClient;

// utime + stime in clock ticks: fields 14 and 15, counted after the ")" that ends the command name.
long long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) {
      stime = std::stoll(field);
      break;
    }
  }
  return utime + stime;
}

// Nanoseconds on the CPU from /proc/PID/schedstat: the same time as utime + stime, without their
// 10 ms granularity.
long long CpuNanoseconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  in >> ns;
  return ns;
}

// The time slices the process has run (the third field of /proc/PID/schedstat): each is a wake-up.
long long Timeslices(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long run_ns = -1, wait_ns = -1, slices = -1;
  in >> run_ns >> wait_ns >> slices;
  return slices;
}

// The yardstick: a process that only sleeps 100 ms at a time, as a plain polling loop would.
pid_t StartBareSleepLoop() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (;;) {
      timespec pause{0, 100'000'000};
      ::nanosleep(&pause, nullptr);
    }
  }
  return pid;
}

// A "VmRSS:" style line of /proc/PID/status, in KiB.
long long StatusKib(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1));
  }
  return -1;
}

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text << "\n";
}

void BM_IdleCost(benchmark::State& state) {
  const char* seconds_text = std::getenv("TAVREL_IDLE_SECONDS");
  const int seconds = seconds_text ? std::atoi(seconds_text) : 60;

  PrivateXServer x(PrivateXServer::WindowManager::kOpenbox);
  XTestClient client(x.Display());
  xcb_window_t editor = client.ShowWindow("Editor");
  client.Activate(editor);

  std::string pattern = (fs::temp_directory_path() / "tavrel-idle-XXXXXX").string();
  fs::path work = ::mkdtemp(pattern.data());
  WriteFile(work / "power/AC/type", "Mains");
  WriteFile(work / "power/AC/online", "1");
  WriteFile(work / "power/BAT0/type", "Battery");
  WriteFile(work / "power/BAT0/status", "Charging");
  WriteFile(work / "power/BAT0/capacity", "87");
  fs::create_directories(work / "run");
  fs::permissions(work / "run", fs::perms::owner_all, fs::perm_options::replace);

  std::vector<std::string> env_text{
      "DISPLAY=" + x.Display(), "HOME=" + work.string(), "TAVREL_POWER_SUPPLY_DIR=" + (work / "power").string(),
      "XDG_CONFIG_HOME=" + (work / "config").string(), "XDG_RUNTIME_DIR=" + (work / "run").string()};
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::string program = std::getenv("TAVREL_IDLE_PROGRAM") ? std::getenv("TAVREL_IDLE_PROGRAM") : TAVREL_PROGRAM;
  std::string argument = std::getenv("TAVREL_IDLE_ARGUMENT") ? std::getenv("TAVREL_IDLE_ARGUMENT") : "";
  std::vector<char*> argv{program.data()};
  if (!argument.empty()) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0) {
    state.SkipWithError("tavrel could not be started");
    return;
  }
  bool shown = tavrel::testing::WaitUntil([&] {
    auto title = client.GetProperty(editor, "_NET_WM_NAME");
    return title && title->value == "Editor  - AC 87% Charging";
  });
  if (!shown) state.SkipWithError("the text did not appear");

  const pid_t bare = StartBareSleepLoop();
  // Past the start-up of both.
  std::this_thread::sleep_for(std::chrono::seconds(2));

  const double ticks_per_second = static_cast<double>(::sysconf(_SC_CLK_TCK));
  double cpu_seconds = 0, sched_seconds = 0, bare_seconds = 0, elapsed = 0;
  long long wakeups = 0, bare_wakeups = 0;
  for (auto _ : state) {
    long long before = CpuTicks(pid);
    long long sched_before = CpuNanoseconds(pid);
    long long slices_before = Timeslices(pid);
    long long bare_before = CpuNanoseconds(bare);
    long long bare_slices_before = Timeslices(bare);
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu_seconds = static_cast<double>(CpuTicks(pid) - before) / ticks_per_second;
    sched_seconds = static_cast<double>(CpuNanoseconds(pid) - sched_before) / 1e9;
    wakeups = Timeslices(pid) - slices_before;
    bare_seconds = static_cast<double>(CpuNanoseconds(bare) - bare_before) / 1e9;
    bare_wakeups = Timeslices(bare) - bare_slices_before;
    state.SetIterationTime(elapsed);
  }
  state.counters["cpu_s_per_hour"] = cpu_seconds / elapsed * 3600.0;
  state.counters["sched_cpu_s_per_hour"] = sched_seconds / elapsed * 3600.0;
  state.counters["bare_loop_cpu_s_per_hour"] = bare_seconds / elapsed * 3600.0;
  state.counters["cpu_per_bare_loop"] = bare_seconds > 0 ? sched_seconds / bare_seconds : -1;
  state.counters["wakeups_per_s"] = static_cast<double>(wakeups) / elapsed;
  state.counters["bare_loop_wakeups_per_s"] = static_cast<double>(bare_wakeups) / elapsed;
  state.counters["VmRSS_KiB"] = static_cast<double>(StatusKib(pid, "VmRSS"));
  state.counters["VmHWM_KiB"] = static_cast<double>(StatusKib(pid, "VmHWM"));
  ::kill(bare, SIGKILL);
  ::waitpid(bare, nullptr, 0);

  // The window rewrites its own title; the time until the text is back, read as fast as the server
  // answers.
  constexpr int kRewrites = 25;
  std::vector<double> answered_ms;
  for (int i = 0; i < kRewrites; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string own = "Editor " + std::to_string(i);
    const std::string wanted = own + "  - AC 87% Charging";
    const auto rewritten = std::chrono::steady_clock::now();
    client.SetTitle(editor, own, XTestClient::TitleKind::kNetWmName);
    for (;;) {
      const auto title = client.GetProperty(editor, "_NET_WM_NAME");
      const double waited =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - rewritten).count();
      if ((title && title->value == wanted) || waited > 5000) {
        answered_ms.push_back(waited);
        break;
      }
    }
  }
  std::sort(answered_ms.begin(), answered_ms.end());
  state.counters["rewrite_answered_median_ms"] = answered_ms[answered_ms.size() / 2];
  state.counters["rewrite_answered_max_ms"] = answered_ms.back();

  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  fs::remove_all(work);
}
BENCHMARK(BM_IdleCost)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
