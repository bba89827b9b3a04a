#pragma once
// sd-bus objects owned by one holder each and released when it goes.
#include <systemd/sd-bus.h>

#include <memory>

namespace tavrel::platform {

struct SdBusCloser {
  // Closes without flushing: a bus that stopped answering must not hold up the release.
  void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
struct SdBusMessageReleaser {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
struct SdBusSlotReleaser {
  void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};

using SdBus = std::unique_ptr<sd_bus, SdBusCloser>;
using SdBusMessage = std::unique_ptr<sd_bus_message, SdBusMessageReleaser>;
using SdBusSlot = std::unique_ptr<sd_bus_slot, SdBusSlotReleaser>;

// The error of one call, freed with its holder.
class SdBusError {
 public:
  SdBusError() = default;
  SdBusError(const SdBusError&) = delete;
  SdBusError& operator=(const SdBusError&) = delete;
  ~SdBusError() { sd_bus_error_free(&error_); }

  sd_bus_error* get() { return &error_; }
  bool HasName(const char* name) const { return sd_bus_error_has_name(&error_, name) != 0; }

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

}  // namespace tavrel::platform
