// The stop request every wait asks: a termination signal, which the backend catches, or the polled
// request its owner set. One for every backend; built into the backend library beside its signals.
#include <functional>
#include <utility>

#include "platform/stop_signals.h"

namespace tavrel::platform {
namespace {

std::function<bool()>& PolledRequest() {
  static std::function<bool()> requested;
  return requested;
}

}  // namespace

void SetPolledStopRequest(std::function<bool()> requested) { PolledRequest() = std::move(requested); }

bool StopRequested() {
  if (StopSignalReceived()) return true;
  const std::function<bool()>& polled = PolledRequest();
  return polled && polled();
}

}  // namespace tavrel::platform
