#include "app/print_loop.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

#include "app/battery_status.h"
#include "app/command_line.h"
#include "app/default_caption.h"
#include "app/error_text.h"
#include "app/event_loop.h"
#include "app/latest_line_writer.h"
#include "app/refresh_pacer.h"
#include "app/script_host.h"
#include "app/script_services.h"
#include "platform/services.h"
#include "platform/standard_output.h"
#include "platform/stop_signals.h"

namespace tavrel {
namespace {

// The power source as the snapshot reads it, noting whether the last reading succeeded: a snapshot that
// could not be read keeps its old figures, and the JSON line must say "unknown" instead.
class ReadablePowerSource final : public platform::PowerSource {
 public:
  explicit ReadablePowerSource(platform::PowerSource& source) : source_(source) {}
  bool GetSystemPowerStatus(platform::SystemPowerStatus& status) override {
    readable_ = source_.GetSystemPowerStatus(status);
    return readable_;
  }
  bool Readable() const { return readable_; }

 private:
  platform::PowerSource& source_;
  bool readable_ = false;
};

void PrintLoop(const CommandLine& settings, PrintFormat format, platform::Services& services,
               LatestLineWriter& output) {
  platform::Clock& clock = *services.clock;
  platform::EventWait& events = *services.events;
  ReadablePowerSource source(*services.power);
  TBatteryStatus status(source);

  std::unique_ptr<ScriptHost> host;
  std::function<std::string()> cycle = [&] {
    status.Refresh();
    return DefaultCaptionText(status);
  };
  if (settings.ScriptMode) {
    // No desktop: the script's message pump has nothing to dispatch.
    host = std::make_unique<ScriptHost>(LoadScriptSource(settings.ScriptFileName), ScriptServices(services, nullptr));
    cycle = [&] { return host->Cycle(status, clock); };
  }
  try {
    if (host) host->SetUp(status, clock);
    RefreshPacer pacer(static_cast<std::uint32_t>(settings.Interval), CycleLength(settings), clock.TickCount());
    std::string last;
    for (;;) {
      if (pacer.CycleDue(clock.TickCount())) {
        if (platform::StopRequested()) return;
        const std::string text = cycle();
        std::string line = format == PrintFormat::kJson ? JsonLine(text, status, source.Readable()) : PlainLine(text);
        // Every line ends in a line feed, so the first is never the empty last one.
        if (line != last) {
          output.Put(line);
          last = std::move(line);
        }
        pacer.CycleDone(clock.TickCount());
      }
      if (output.Closed()) return;
      // The default text follows the power state alone: while its changes arrive as events, no cycle
      // comes on a timer. A script may look at the tick and runs once a cycle.
      pacer.SetCycleOnTimer(settings.ScriptMode || !events.ReportsPowerAndStopRequests());
      const std::uint32_t wait = pacer.WaitTime(clock.TickCount());
      const platform::Wakening woke = events.Wait(wait == RefreshPacer::kNothingDue ? platform::kWaitWithoutEnd : wait);
      if (woke.stop) return;
      if (woke.power_changed) pacer.PowerChanged();
    }
  } catch (const korvo::ERunCancelled&) {
    // A stop asked for while the script ran: no error.
  } catch (const korvo::EKorvoBase& e) {
    throw EScriptFailure(e, settings.ScriptFileName, host->Interpreter().Source(),
                         host->Interpreter().Services().CodePage);
  }
}

// Standard error alone: a status bar's program has nobody to answer a dialog.
void PrintEndingError(std::string_view program_name, const std::exception& error) {
  const std::string text = PrintedErrorText(error, program_name, TerminalColumns());
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

int RunPrintMode(const std::vector<std::string>& arguments, PrintFormat format, std::string_view program_name) {
  try {
    platform::InstallStopSignalHandlers();
    const CommandLine settings = ReadCommandLine(arguments);
    platform::Services services = platform::CreateWindowlessServices();
    LatestLineWriter output(&platform::WriteStandardOutput);
    PrintLoop(settings, format, services, output);
    return 0;
  } catch (const std::exception& e) {
    PrintEndingError(program_name, e);
    return 1;
  }
}

}  // namespace tavrel
