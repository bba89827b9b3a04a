// What one splice costs the running program: the caption overlay puts a new text into the title of the
// foreground window on a private Xvfb with openbox. The title is read, compared with the caption the
// new title was computed from and written with its record, all while the server is held for it.
//   build/title_splice_bench
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <string>
#include <vector>

#include "caption/title_overlay.h"
#include "platform/linux/posix_clock.h"
#include "platform/linux/x11_desktop.h"
#include "tests/support/private_x_server.h"
#include "tests/support/x_test_client.h"

namespace {

using tavrel::testing::PrivateXServer;
using tavrel::testing::XTestClient;

void BM_Splice(benchmark::State& state) {
  PrivateXServer x(PrivateXServer::WindowManager::kOpenbox);
  XTestClient client(x.Display());
  const xcb_window_t editor = client.ShowWindow("Editor");
  client.Activate(editor);
  tavrel::platform::X11Desktop windows(x.Display());
  tavrel::platform::PosixClock clock;
  tavrel::caption::TAdtitle overlay(windows, clock, {});
  // Two texts taking turns, so that every step is a real splice over the text written before it.
  const std::string texts[] = {"  - AC 87% Charging", "  - AC 88% Charging"};
  overlay.SetText(texts[1]);
  std::size_t turn = 0;
  for (auto _ : state) overlay.SetText(texts[turn++ % 2]);
  const auto title = client.GetProperty(editor, "_NET_WM_NAME");
  if (!title || title->value != "Editor" + overlay.Text()) state.SkipWithError("the title was not spliced");
}
BENCHMARK(BM_Splice)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
