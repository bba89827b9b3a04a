// How fast a real toolkit window's own retitling is answered: tavrel at the default interval (reading a
// made-up power-supply folder) serves a GTK 3 window (bench/gtk_title_window.py through python3-gi) or an
// xterm (its title set by the escape sequence a shell prompt prints) under a private Xvfb with openbox.
// Toolkits set _NET_WM_NAME and WM_NAME in two requests, so tavrel hears of a retitle twice.
// The times are taken on the bench's own X connection from the PropertyNotify events of the window, as
// they arrive: from the first title property the window changes to the moment _NET_WM_NAME shows its new
// title with tavrel's text.
// - single: retitles 300 ms apart; the median and worst answer in milliseconds.
// - burst: 20 retitles a second for 2 s; the share of titles that showed the text before the next one,
//   the median answer of those, and tavrel's wake-ups (/proc/PID/schedstat) per title.
// TAVREL_RETITLE_PROGRAM measures another build of tavrel. Run by hand: build/toolkit_retitle_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/private_x_server.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_test_client.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tavrel::testing::PrivateXServer;
using tavrel::testing::XTestClient;

const std::string kText = "  - AC 87% Charging";

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text << "\n";
}

long long Wakeups(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long cpu = 0, wait = 0, runs = -1;
  in >> cpu >> wait >> runs;
  return runs;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env_text,
            const posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<std::string> owned = args;
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_owned = env_text;
  std::vector<char*> env;
  for (auto& e : env_owned) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), env.data()) != 0) return -1;
  return pid;
}

void Reap(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

// A window that retitles itself when asked, the way its toolkit does.
class ToolkitWindow {
 public:
  virtual ~ToolkitWindow() = default;
  virtual void SetTitle(const std::string& title) = 0;
};

// Lines written to the GTK window's standard input become its title.
class GtkWindow final : public ToolkitWindow {
 public:
  GtkWindow(const std::vector<std::string>& env, const std::string& title) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    pid_ = Spawn({"/usr/bin/python3", TAVREL_GTK_WINDOW, title}, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    input_ = fds[1];
  }
  ~GtkWindow() override {
    if (input_ >= 0) ::close(input_);
    Reap(pid_);
  }
  void SetTitle(const std::string& title) override {
    const std::string line = title + "\n";
    static_cast<void>(::write(input_, line.data(), line.size()));
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

// xterm showing what a FIFO carries: the escape sequence that a shell prompt prints to set the title.
// xterm sets WM_NAME first, then _NET_WM_NAME.
class XtermWindow final : public ToolkitWindow {
 public:
  XtermWindow(const std::vector<std::string>& env, const std::string& title, const fs::path& fifo) {
    ::mkfifo(fifo.c_str(), 0600);
    // In UTF-8, xterm keeps its title in _NET_WM_NAME beside WM_NAME, as on today's desktops.
    std::vector<std::string> utf8_env = env;
    utf8_env.emplace_back("LC_ALL=C.UTF-8");
    pid_ = Spawn({"xterm", "-u8", "-xrm", "XTerm*utf8Title: true", "-e", "cat", fifo.string()}, utf8_env);
    input_ = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // once cat has it open
    SetTitle(title);
  }
  ~XtermWindow() override {
    if (input_ >= 0) ::close(input_);
    Reap(pid_);
  }
  void SetTitle(const std::string& title) override {
    const std::string sequence = "\033]0;" + title + "\007";
    static_cast<void>(::write(input_, sequence.data(), sequence.size()));
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

// The bench's own connection, following the window's title properties as their changes arrive.
class TitleWatch {
 public:
  TitleWatch(const std::string& display, xcb_window_t wnd) : wnd_(wnd) {
    c_ = xcb_connect(display.c_str(), nullptr);
    net_wm_name_ = Intern("_NET_WM_NAME");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, wnd_, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }
  ~TitleWatch() { xcb_disconnect(c_); }
  // Forgets the changes that arrived so far (tavrel's own writes of the last answer among them).
  void Drain() {
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) std::free(event);
  }
  TitleWatch(const TitleWatch&) = delete;
  TitleWatch& operator=(const TitleWatch&) = delete;

  // Waits for the next change of a title property until deadline; its arrival time, or nothing.
  std::optional<Clock::time_point> NextChange(Clock::time_point deadline) {
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        const bool title = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                           (reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == net_wm_name_ ||
                            reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == XCB_ATOM_WM_NAME);
        std::free(event);
        if (title) return Clock::now();
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(left));
    }
  }
  std::string NetWmName() {
    auto cookie = xcb_get_property(c_, 0, wnd_, net_wm_name_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c_, cookie, nullptr);
    if (reply == nullptr) return {};
    std::string value(static_cast<const char*>(xcb_get_property_value(reply)),
                      static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
  }

 private:
  xcb_atom_t Intern(const char* name) {
    auto cookie = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c_, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t wnd_;
  xcb_atom_t net_wm_name_ = XCB_ATOM_NONE;
};

// Retitles the window to own and follows its title until it shows own with the text or deadline
// passes. The time from the window's first title change to the text, in milliseconds; -1 when the text
// did not come.
double Answer(ToolkitWindow& window, TitleWatch& watch, const std::string& own, Clock::time_point deadline) {
  watch.Drain();
  window.SetTitle(own);
  std::optional<Clock::time_point> first;
  while (const auto change = watch.NextChange(deadline)) {
    if (!first) first = change;
    if (watch.NetWmName() == own + kText)
      return std::chrono::duration<double, std::milli>(Clock::now() - *first).count();
  }
  return -1;
}

enum class Toolkit { kGtk3, kXterm };

void BM_RetitleAnswer(benchmark::State& state, Toolkit toolkit) {
  PrivateXServer x(PrivateXServer::WindowManager::kOpenbox);
  XTestClient client(x.Display());

  std::string pattern = (fs::temp_directory_path() / "tavrel-retitle-XXXXXX").string();
  const fs::path work = ::mkdtemp(pattern.data());
  WriteFile(work / "power/AC/type", "Mains");
  WriteFile(work / "power/AC/online", "1");
  WriteFile(work / "power/BAT0/type", "Battery");
  WriteFile(work / "power/BAT0/status", "Charging");
  WriteFile(work / "power/BAT0/capacity", "87");
  fs::create_directories(work / "run");
  fs::permissions(work / "run", fs::perms::owner_all, fs::perm_options::replace);
  const std::vector<std::string> env{"DISPLAY=" + x.Display(),
                                     "HOME=" + work.string(),
                                     "PATH=/usr/bin:/bin",
                                     "XDG_CONFIG_HOME=" + (work / "config").string(),
                                     "XDG_RUNTIME_DIR=" + (work / "run").string(),
                                     "TAVREL_POWER_SUPPLY_DIR=" + (work / "power").string(),
                                     "NO_AT_BRIDGE=1"};

  const std::uint32_t before = client.ActiveWindow();
  std::unique_ptr<ToolkitWindow> window;
  if (toolkit == Toolkit::kGtk3) {
    window = std::make_unique<GtkWindow>(env, "Editor");
  } else {
    window = std::make_unique<XtermWindow>(env, "Editor", work / "xterm.fifo");
  }
  // openbox gives a new window the focus.
  xcb_window_t wnd = XCB_WINDOW_NONE;
  tavrel::testing::WaitUntil([&] {
    wnd = client.ActiveWindow();
    const auto title = wnd != before && wnd != XCB_WINDOW_NONE ? client.GetProperty(wnd, "_NET_WM_NAME") : std::nullopt;
    return title && title->value == "Editor";
  });
  TitleWatch watch(x.Display(), wnd);

  const char* program_env = std::getenv("TAVREL_RETITLE_PROGRAM");
  const pid_t tavrel = Spawn({program_env ? program_env : TAVREL_PROGRAM}, env);
  if (!tavrel::testing::WaitUntil([&] { return watch.NetWmName() == "Editor" + kText; })) {
    state.SkipWithError("the text did not appear");
  }

  std::vector<double> answered_ms, burst_ms;
  int missed = 0, burst_titles = 0, burst_answered = 0;
  long long burst_wakeups = 0;
  for (auto _ : state) {
    for (int i = 0; i < 25; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const double ms = Answer(*window, watch, "Editor " + std::to_string(i), Clock::now() + std::chrono::seconds(5));
      if (ms < 0) {
        ++missed;
      } else {
        answered_ms.push_back(ms);
      }
    }
    // 20 retitles a second: a title counts when the text shows before the next one is set.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long long wakeups_before = Wakeups(tavrel);
    const auto start = Clock::now();
    for (int i = 0; i < 40; ++i) {
      const auto next = start + std::chrono::milliseconds(50 * (i + 1));
      ++burst_titles;
      const double ms = Answer(*window, watch, "Burst " + std::to_string(i), next);
      if (ms >= 0) {
        ++burst_answered;
        burst_ms.push_back(ms);
      }
      std::this_thread::sleep_until(next);
    }
    burst_wakeups = Wakeups(tavrel) - wakeups_before;
  }
  std::sort(answered_ms.begin(), answered_ms.end());
  if (!answered_ms.empty()) {
    state.counters["answer_median_ms"] = answered_ms[answered_ms.size() / 2];
    state.counters["answer_max_ms"] = answered_ms.back();
  }
  state.counters["unanswered"] = missed;
  std::sort(burst_ms.begin(), burst_ms.end());
  if (!burst_ms.empty()) state.counters["burst_answer_median_ms"] = burst_ms[burst_ms.size() / 2];
  state.counters["burst_answered_share"] = static_cast<double>(burst_answered) / burst_titles;
  state.counters["burst_wakeups_per_title"] = static_cast<double>(burst_wakeups) / burst_titles;

  Reap(tavrel);
  window.reset();
  fs::remove_all(work);
}
BENCHMARK_CAPTURE(BM_RetitleAnswer, gtk3, Toolkit::kGtk3)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_RetitleAnswer, xterm, Toolkit::kXterm)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
