/*
 * Runs the shared event loop with the default caption, where each cycle takes a fresh power
 * snapshot and returns its text.
 */
#include "app/default_caption.h"
#include "app/event_loop.h"
#include "app/refresh_loop.h"

namespace tavrel {

void RunDefaultLoop(RefreshContext& context) {
  RunEventLoop({*context.services.clock, *context.services.events, context.overlay,
                [&] {
                  // The result is ignored, so a failed reading shows the text of the previous
                  // snapshot again.
                  context.status.Refresh();
                  return DefaultCaptionText(context.status);
                },
                context.stop_requested, static_cast<std::uint32_t>(context.settings.Interval),
                CycleLength(context.settings), /*text_follows_power=*/true});
}

}  // namespace tavrel
