#include "app/event_loop.h"

#include "app/refresh_pacer.h"

namespace tavrel {
namespace {

constexpr std::uint32_t kOneSecond = 1000;

}  // namespace

void RunEventLoop(const EventLoopParts& parts) {
  platform::Clock& clock = parts.clock;
  RefreshPacer pacer(parts.interval, parts.cycle_length, clock.TickCount());
  for (;;) {
    std::uint32_t now = clock.TickCount();
    if (pacer.CycleDue(now)) {
      if (parts.stop_requested()) return;
      const std::string text = parts.cycle();
      // The same text again writes nothing; a new one is shown at once.
      if (text != parts.overlay.Text()) {
        parts.overlay.SetText(text);
        pacer.RefreshDone(clock.TickCount());
      }
      now = clock.TickCount();
      pacer.CycleDone(now);
    }
    if (pacer.RefreshDue(now)) {
      parts.overlay.Refresh();
      now = clock.TickCount();
      pacer.RefreshDone(now);
    }
    const bool reported = parts.events.ReportsWindowChanges();
    pacer.SetPolling(!reported);
    // A title that changes under a splice is reported, and that report brings the next refresh.
    parts.overlay.SetChangesReported(reported);
    pacer.SetCycleOnTimer(!(parts.text_follows_power && parts.events.ReportsPowerAndStopRequests()));
    const std::uint32_t wait = pacer.WaitTime(now);
    const platform::Wakening woke =
        parts.events.Wait(wait == RefreshPacer::kNothingDue ? platform::kWaitWithoutEnd : wait);
    if (woke.stop) return;
    if (woke.windows_changed) pacer.WindowsChanged();
    if (woke.power_changed) pacer.PowerChanged();
  }
}

std::uint32_t CycleLength(const CommandLine& settings) {
  if (settings.Interval <= 0) return kOneSecond;
  return static_cast<std::uint32_t>(settings.RepeatCount) * static_cast<std::uint32_t>(settings.Interval);
}

}  // namespace tavrel
