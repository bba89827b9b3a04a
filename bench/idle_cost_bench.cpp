// The running program's idle cost: tavrel at the default interval serves one window under a private
// Xvfb with openbox, once reading a made-up power-supply folder (sysfs) and once reading UPower
// (python3-dbusmock's upower template on a private system bus). The CPU time it uses (utime + stime from
// /proc/PID/stat) is scaled to seconds per hour (and the same from /proc/PID/schedstat, which counts
// nanoseconds), its wake-ups per second are the times it was put on a CPU (/proc/PID/schedstat, third
// field), and its resident size (VmRSS, and the peak VmHWM, from /proc/PID/status; Rss and the private
// part of it from /proc/PID/smaps_rollup) is read at the end. Beside it, over the same time, a bare loop
// of 100 ms nanosleeps: its wake-ups per second, and tavrel's CPU time as a share of the bare loop's.
// After the idle time the window rewrites its own title a number of times, each a while after the last,
// and the time until tavrel's text is back in it is taken (median and worst, in milliseconds).
// The print cases measure `tavrel --print` in the same way, with no display at all and its standard output a
// pipe that the bench reads: the text it writes for a status bar costs what the title costs while nothing
// changes.
// TAVREL_IDLE_SECONDS sets the measuring time (default 60); TAVREL_IDLE_ARGUMENT, when set, is passed to
// tavrel (an interval such as 1000) instead of running it with its defaults; TAVREL_IDLE_PROGRAM measures
// another build of tavrel.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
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
#include <initializer_list>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/private_system_bus.h"
#include "tests/support/private_x_server.h"
#include "tests/support/upower_mock.h"
#include "tests/support/x_test_client.h"

namespace {

namespace fs = std::filesystem;
using tavrel::testing::PrivateSystemBus;
using tavrel::testing::PrivateXServer;
using tavrel::testing::UPowerMock;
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

// /proc/PID/schedstat: nanoseconds on the CPU (the same time as utime + stime, without their 10 ms
// granularity), nanoseconds waiting for one, and the number of times the process was put on one.
struct SchedStat {
  long long cpu_ns = -1, wait_ns = -1, runs = -1;
};
SchedStat ReadSchedStat(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  SchedStat stat;
  in >> stat.cpu_ns >> stat.wait_ns >> stat.runs;
  return stat;
}

// The sum of the "Key:" lines of /proc/PID/smaps_rollup, in KiB.
long long SmapsKib(pid_t pid, std::initializer_list<std::string> keys) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  long long sum = 0;
  for (std::string line; std::getline(in, line);) {
    for (const std::string& key : keys) {
      if (line.rfind(key + ":", 0) == 0) sum += std::stoll(line.substr(key.size() + 1));
    }
  }
  return sum;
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

enum class PowerFrom { kSysfs, kUPower };
enum class Shown { kInTitle, kPrinted };

// The first line tavrel --print writes to fd, within a few seconds; empty when none came.
std::string FirstLine(int fd) {
  std::string line;
  pollfd ready{fd, POLLIN, 0};
  char c = 0;
  while (::poll(&ready, 1, 10000) == 1 && ::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

void BM_IdleCost(benchmark::State& state, PowerFrom power, Shown shown_where) {
  const char* seconds_text = std::getenv("TAVREL_IDLE_SECONDS");
  const int seconds = seconds_text ? std::atoi(seconds_text) : 60;
  const bool printed = shown_where == Shown::kPrinted;

  std::unique_ptr<PrivateXServer> x;
  std::unique_ptr<XTestClient> client;
  xcb_window_t editor = 0;
  if (!printed) {
    x = std::make_unique<PrivateXServer>(PrivateXServer::WindowManager::kOpenbox);
    client = std::make_unique<XTestClient>(x->Display());
    editor = client->ShowWindow("Editor");
    client->Activate(editor);
  }

  std::string pattern = (fs::temp_directory_path() / "tavrel-idle-XXXXXX").string();
  fs::path work = ::mkdtemp(pattern.data());
  WriteFile(work / "power/AC/type", "Mains");
  WriteFile(work / "power/AC/online", "1");
  WriteFile(work / "power/BAT0/type", "Battery");
  WriteFile(work / "power/BAT0/status", "Charging");
  WriteFile(work / "power/BAT0/capacity", "87");
  fs::create_directories(work / "run");
  fs::permissions(work / "run", fs::perms::owner_all, fs::perm_options::replace);

  std::vector<std::string> env_text{"HOME=" + work.string(), "XDG_CONFIG_HOME=" + (work / "config").string(),
                                    "XDG_RUNTIME_DIR=" + (work / "run").string()};
  if (!printed) env_text.push_back("DISPLAY=" + x->Display());
  // UPower reporting what the folder holds: on mains, charging at 87 %.
  std::unique_ptr<PrivateSystemBus> bus;
  std::unique_ptr<UPowerMock> upower;
  if (power == PowerFrom::kUPower) {
    bus = std::make_unique<PrivateSystemBus>();
    upower = std::make_unique<UPowerMock>(bus->Address(), work / "upower.log");
    upower->SetOnBattery(false);
    upower->SetDisplayDevice({{"Type", std::uint32_t{2}},
                              {"IsPresent", true},
                              {"State", std::uint32_t{1}},
                              {"Percentage", 87.0},
                              {"EnergyFull", 50.0},
                              {"EnergyRate", 10.0},
                              {"TimeToFull", std::int64_t{1200}}});
    env_text.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + bus->Address());
  } else {
    env_text.push_back("TAVREL_POWER_SUPPLY_DIR=" + (work / "power").string());
  }
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::string program = std::getenv("TAVREL_IDLE_PROGRAM") ? std::getenv("TAVREL_IDLE_PROGRAM") : TAVREL_PROGRAM;
  std::string argument = std::getenv("TAVREL_IDLE_ARGUMENT") ? std::getenv("TAVREL_IDLE_ARGUMENT") : "";
  std::string print_option = "--print";
  std::vector<char*> argv{program.data()};
  if (printed) argv.push_back(print_option.data());
  if (!argument.empty()) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The status bar's end of the pipe: read once for the first line, then left unread, as a bar does
  // while nothing changes.
  int out[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (printed && ::pipe2(out, O_CLOEXEC) == 0) ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (out[1] >= 0) ::close(out[1]);
  if (spawned != 0) {
    state.SkipWithError("tavrel could not be started");
    return;
  }
  bool shown = printed ? FirstLine(out[0]) == "  - AC 87% Charging" : tavrel::testing::WaitUntil([&] {
    auto title = client->GetProperty(editor, "_NET_WM_NAME");
    return title && title->value == "Editor  - AC 87% Charging";
  });
  if (!shown) state.SkipWithError("the text did not appear");

  const pid_t bare = StartBareSleepLoop();
  // Past the start-up of both.
  std::this_thread::sleep_for(std::chrono::seconds(2));

  const double ticks_per_second = static_cast<double>(::sysconf(_SC_CLK_TCK));
  double cpu_seconds = 0, sched_seconds = 0, bare_seconds = 0, runs = 0, bare_runs = 0, elapsed = 0;
  for (auto _ : state) {
    long long before = CpuTicks(pid);
    const SchedStat sched_before = ReadSchedStat(pid);
    const SchedStat bare_before = ReadSchedStat(bare);
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu_seconds = static_cast<double>(CpuTicks(pid) - before) / ticks_per_second;
    const SchedStat sched_after = ReadSchedStat(pid);
    const SchedStat bare_after = ReadSchedStat(bare);
    sched_seconds = static_cast<double>(sched_after.cpu_ns - sched_before.cpu_ns) / 1e9;
    runs = static_cast<double>(sched_after.runs - sched_before.runs);
    bare_seconds = static_cast<double>(bare_after.cpu_ns - bare_before.cpu_ns) / 1e9;
    bare_runs = static_cast<double>(bare_after.runs - bare_before.runs);
    state.SetIterationTime(elapsed);
  }
  state.counters["cpu_s_per_hour"] = cpu_seconds / elapsed * 3600.0;
  state.counters["sched_cpu_s_per_hour"] = sched_seconds / elapsed * 3600.0;
  state.counters["bare_loop_cpu_s_per_hour"] = bare_seconds / elapsed * 3600.0;
  state.counters["cpu_per_bare_loop"] = bare_seconds > 0 ? sched_seconds / bare_seconds : -1;
  state.counters["wakeups_per_s"] = runs / elapsed;
  state.counters["bare_loop_wakeups_per_s"] = bare_runs / elapsed;
  state.counters["VmRSS_KiB"] = static_cast<double>(StatusKib(pid, "VmRSS"));
  state.counters["VmHWM_KiB"] = static_cast<double>(StatusKib(pid, "VmHWM"));
  state.counters["Rss_KiB"] = static_cast<double>(SmapsKib(pid, {"Rss"}));
  state.counters["Private_KiB"] = static_cast<double>(SmapsKib(pid, {"Private_Clean", "Private_Dirty"}));
  ::kill(bare, SIGKILL);
  ::waitpid(bare, nullptr, 0);
  if (printed) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    fs::remove_all(work);
    return;
  }

  // The window rewrites its own title; the time until the text is back, read as fast as the server
  // answers.
  constexpr int kRewrites = 25;
  std::vector<double> answered_ms;
  for (int i = 0; i < kRewrites; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string own = "Editor " + std::to_string(i);
    const std::string wanted = own + "  - AC 87% Charging";
    const auto rewritten = std::chrono::steady_clock::now();
    client->SetTitle(editor, own, XTestClient::TitleKind::kNetWmName);
    for (;;) {
      const auto title = client->GetProperty(editor, "_NET_WM_NAME");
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
BENCHMARK_CAPTURE(BM_IdleCost, sysfs, PowerFrom::kSysfs, Shown::kInTitle)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleCost, upower, PowerFrom::kUPower, Shown::kInTitle)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleCost, print_sysfs, PowerFrom::kSysfs, Shown::kPrinted)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleCost, print_upower, PowerFrom::kUPower, Shown::kPrinted)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
