// Tavrel: shows the power state at the end of the foreground window's title.
//
// Start-up opens the shared flag block of its display and takes the block's claim in one step, before
// anything else; a launch that cannot take it (a copy runs there or is starting) asks that copy to stop
// and ends there. Otherwise the caption overlay with its exclusion list comes next and the program block
// runs; at the end the overlay goes first (its last refresh takes the text out of the caption), then the
// shared block with the claim.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/battery_status.h"
#include "app/command_line.h"
#include "app/error_text.h"
#include "app/print_loop.h"
#include "app/program_options.h"
#include "app/refresh_loop.h"
#include "caption/title_overlay.h"
#include "instance/mem.h"
#include "platform/display_identity.h"
#include "platform/error_box.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/stop_signals.h"
#include "platform/user_language.h"

namespace tavrel {
namespace {

constexpr char kProgramName[] = "tavrel";

// The program block: 0 for a normal end, 1 after an error (already shown to the user).
int RunProgramBlock(const std::vector<std::string>& arguments, caption::TAdtitle& overlay,
                    platform::Services& services) {
  try {
    const CommandLine settings = ReadCommandLine(arguments);

    // Without a display there is nothing to serve; say so before announcing ourselves as running.
    services.desktop->Open();
    services.desktop->RepairTitles();
    mem::SetRunning(true);

    TBatteryStatus status(*services.power);
    RefreshContext context{settings, status, overlay, services, &platform::StopRequested};
    if (settings.ScriptMode) {
      RunScriptLoop(context);
    } else {
      RunDefaultLoop(context);
    }
    return 0;
  } catch (const std::exception& e) {
    ShowEndingError(kProgramName, e);
    return 1;
  }
}

void Print(const std::string& text) { std::fputs(text.c_str(), stdout); }

// The shared block's stop request as platform::StopRequested asks it, for as long as the block is open:
// an error box shown after the block has gone must not ask it.
class PolledStopRequest {
 public:
  PolledStopRequest() { platform::SetPolledStopRequest(&mem::IsStopRequested); }
  PolledStopRequest(const PolledStopRequest&) = delete;
  PolledStopRequest& operator=(const PolledStopRequest&) = delete;
  ~PolledStopRequest() { platform::SetPolledStopRequest({}); }
};

// --help and --version answer without touching anything; --stop is a stop launch that never starts
// the overlay, and says when there is nothing to stop; --print writes the text for a status bar and
// leaves the shared block alone.
int Run(const std::vector<std::string>& arguments) {
  const std::optional<ProgramOption> option = FindProgramOption(arguments);
  if (option == ProgramOption::Help) {
    Print(UsageText(platform::ExclusionListPath()));
    return 0;
  }
  if (option == ProgramOption::Version) {
    Print(VersionLine(kProgramName) + "\n");
    return 0;
  }
  if (option == ProgramOption::Print || option == ProgramOption::PrintJson) {
    return RunPrintMode(ArgumentsWithoutOption(arguments, *option),
                        option == ProgramOption::PrintJson ? PrintFormat::kJson : PrintFormat::kPlain, kProgramName);
  }
  try {
    const std::optional<std::string> display = platform::CurrentDisplayIdentity();
    // First, so that the look signal of a stopping launch finds its handler once the claim is ours.
    platform::InstallStopSignalHandlers();
    mem::SharedBlockHolder shared_block(mem::BlockNameFor(display));
    const PolledStopRequest polled_stop_request;
    // --stop only asks: it never takes the claim, so a launch made at the same moment still starts.
    // Without a display the launch speaks for every display of the user.
    if (option == ProgramOption::Stop) {
      if (mem::RequestStop() || (!display && mem::RequestStopOfEveryCopy())) return 0;
      Print(messages::FormatText(messages::MessageId::TavrelNotRunning) + "\n");
      return 0;
    }
    // Another process holds the claim: a copy runs or is starting. Ask it to stop, and that is all
    // this launch does. Nothing else is read first, so that a broken exclusion list or display can
    // never keep the running copy alive.
    if (!mem::ClaimBlock()) {
      mem::RequestStop();
      return 0;
    }
    if (!display && mem::RequestStopOfEveryCopy()) return 0;
    platform::Services services = platform::CreateServices();
    caption::TAdtitle overlay(*services.desktop, *services.clock,
                              platform::LoadExclusionList(platform::ExclusionListPath()));
    return RunProgramBlock(arguments, overlay, services);
  } catch (const std::exception& e) {
    ShowEndingError(kProgramName, e);
    return 1;
  }
}

}  // namespace
}  // namespace tavrel

int main(int argc, char** argv) {
  tavrel::messages::SetMessageLanguage(tavrel::platform::UserLanguage());
  return tavrel::Run(std::vector<std::string>(argv + 1, argv + argc));
}
