#include "app/default_caption.h"
#include "app/refresh_loop.h"

namespace tavrel {

void RunDefaultLoop(RefreshContext& context) {
  const CommandLine& settings = context.settings;
  for (;;) {
    context.status.Refresh();
    context.overlay.SetText(DefaultCaptionText(context.status));
    for (std::int32_t i = 0; i < settings.RepeatCount; ++i) {
      context.services.clock->Sleep(static_cast<std::uint32_t>(settings.Interval));
      context.overlay.Refresh();
    }
    if (context.stop_requested()) return;
  }
}

}  // namespace tavrel
