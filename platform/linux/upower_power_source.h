#pragma once
// Power status from UPower's display device over the system bus (sd-bus), kept up to date by UPower's
// change signals, so that a steady power state costs no bus traffic and no wake-up. Signals and answers
// count only from the connection that owns UPower's name at the time; anyone on the bus can send a signal
// that looks like UPower's.
#include <chrono>
#include <memory>
#include <string>

#include "platform/linux/power_change_watch.h"
#include "platform/linux/sd_bus_handles.h"
#include "platform/linux/upower_readings.h"
#include "platform/power_source.h"

namespace tavrel::platform {

class UPowerPowerSource : public PowerSource, public PowerChangeWatch {
  struct Key {};  // only Connect makes one

 public:
  // Connects to the system bus ($DBUS_SYSTEM_BUS_ADDRESS, else the standard socket) and subscribes to
  // UPower's change signals; nullptr when there is no system bus. Every call waits at most call_timeout.
  static std::unique_ptr<UPowerPowerSource> Connect(std::chrono::microseconds call_timeout);
  UPowerPowerSource(Key, SdBus bus);

  // The snapshot of the latest readings. They are read over the bus at first and after a change that
  // its signal did not carry; otherwise the signals already brought them. False, leaving status
  // untouched, when UPower is not on the bus, does not answer in time, or the bus has gone: the source
  // is then Broken() and of no further use.
  bool GetSystemPowerStatus(SystemPowerStatus& status) override;

  // The bus connection's descriptor, events and deadline (fd -1 once broken).
  PowerWatchRequest WatchRequest() override;
  // Runs the bus until nothing is pending; true when the snapshot changed, must be read again, or the
  // bus has gone.
  bool ProcessPowerChanges() override;

  bool Broken() const { return broken_; }

 private:
  bool Subscribe();
  // Asks the bus driver who owns UPower's name; false when nobody does or the bus does not answer.
  bool AskOwner();
  bool ReadAll();
  // Processes every pending message; false (and broken) when the bus has gone.
  bool Drain();
  static int OnPropertiesChanged(sd_bus_message* message, void* userdata, sd_bus_error* error);
  static int OnOwnerChanged(sd_bus_message* message, void* userdata, sd_bus_error* error);

  SdBus bus_;
  SdBusSlot device_slot_, daemon_slot_, owner_slot_;  // released before the bus
  // The unique name of UPower's current owner, as the bus driver told it; empty while not known.
  std::string owner_;
  UPowerReadings readings_;
  bool stale_ = true;  // the readings must be read over the bus before they are used
  bool broken_ = false;
};

}  // namespace tavrel::platform
