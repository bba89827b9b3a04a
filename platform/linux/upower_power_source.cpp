#include "platform/linux/upower_power_source.h"

#include <time.h>

#include <climits>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace tavrel::platform {

namespace {

constexpr const char* kService = "org.freedesktop.UPower";
constexpr const char* kDaemonPath = "/org/freedesktop/UPower";
constexpr const char* kDaemonInterface = "org.freedesktop.UPower";
constexpr const char* kDevicePath = "/org/freedesktop/UPower/devices/DisplayDevice";
constexpr const char* kDeviceInterface = "org.freedesktop.UPower.Device";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
// The bus driver: the bus itself, the only sender that may say who owns a name.
constexpr const char* kBusDriver = "org.freedesktop.DBus";
constexpr const char* kBusDriverPath = "/org/freedesktop/DBus";
constexpr const char* kBusDriverInterface = "org.freedesktop.DBus";

// The signals followed: property changes of the display device and of the daemon (OnBattery), and
// UPower leaving or coming back. The bus routes a broadcast signal by these rules, but any client can
// send one straight to this connection, and sd-bus does not compare a well-known sender name locally:
// the handlers check the sender themselves.
constexpr const char* kDeviceMatch =
    "type='signal',sender='org.freedesktop.UPower',path='/org/freedesktop/UPower/devices/DisplayDevice',"
    "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',arg0='org.freedesktop.UPower.Device'";
constexpr const char* kDaemonMatch =
    "type='signal',sender='org.freedesktop.UPower',path='/org/freedesktop/UPower',"
    "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',arg0='org.freedesktop.UPower'";
constexpr const char* kOwnerMatch =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',interface='org.freedesktop.DBus',"
    "member='NameOwnerChanged',arg0='org.freedesktop.UPower'";

// Answers by which UPower says the display device is not there; any other failure means UPower is not
// reachable. GDBus answers InvalidArgs for an interface the object does not have.
constexpr const char* kNoSuchObjectErrors[] = {
    "org.freedesktop.DBus.Error.UnknownObject", "org.freedesktop.DBus.Error.UnknownInterface",
    "org.freedesktop.DBus.Error.UnknownMethod", "org.freedesktop.DBus.Error.InvalidArgs"};

// The D-Bus type code of each kind of reading, and the C type sd-bus reads it into.
template <typename T>
struct BusType;
template <>
struct BusType<bool> {
  static constexpr char kCode = 'b';
  using Wire = int;
};
template <>
struct BusType<std::uint32_t> {
  static constexpr char kCode = 'u';
  using Wire = std::uint32_t;
};
template <>
struct BusType<std::int64_t> {
  static constexpr char kCode = 'x';
  using Wire = std::int64_t;
};
template <>
struct BusType<double> {
  static constexpr char kCode = 'd';
  using Wire = double;
};

// Reads a property's variant into its reading; a value of another type leaves the reading empty.
template <auto Member>
int ReadVariant(sd_bus_message* m, UPowerReadings& readings) {
  using T = typename std::remove_reference_t<decltype(readings.*Member)>::value_type;
  const char signature[] = {BusType<T>::kCode, '\0'};
  const char* contents = nullptr;
  if (int r = sd_bus_message_peek_type(m, nullptr, &contents); r <= 0) return r < 0 ? r : -EBADMSG;
  if (contents == nullptr || std::string_view(contents) != signature) {
    readings.*Member = std::nullopt;
    return sd_bus_message_skip(m, "v");
  }
  typename BusType<T>::Wire value{};
  if (int r = sd_bus_message_read(m, "v", signature, &value); r < 0) return r;
  readings.*Member = static_cast<T>(value);
  return 0;
}

// The properties taken in: which interface has them, their names, and how each is read.
struct PropertyRow {
  const char* interface;
  std::string_view name;
  int (*read)(sd_bus_message* m, UPowerReadings& readings);
};
constexpr PropertyRow kPropertyRows[] = {
    {kDaemonInterface, "OnBattery", ReadVariant<&UPowerReadings::on_battery>},
    {kDeviceInterface, "Type", ReadVariant<&UPowerReadings::type>},
    {kDeviceInterface, "State", ReadVariant<&UPowerReadings::state>},
    {kDeviceInterface, "IsPresent", ReadVariant<&UPowerReadings::is_present>},
    {kDeviceInterface, "Percentage", ReadVariant<&UPowerReadings::percentage>},
    {kDeviceInterface, "EnergyFull", ReadVariant<&UPowerReadings::energy_full>},
    {kDeviceInterface, "EnergyRate", ReadVariant<&UPowerReadings::energy_rate>},
    {kDeviceInterface, "TimeToEmpty", ReadVariant<&UPowerReadings::time_to_empty>},
    {kDeviceInterface, "TimeToFull", ReadVariant<&UPowerReadings::time_to_full>},
};

const PropertyRow* FindProperty(std::string_view interface, std::string_view name) {
  for (const PropertyRow& row : kPropertyRows) {
    if (row.interface == interface && row.name == name) return &row;
  }
  return nullptr;
}

// Reads an a{sv} of interface's properties into readings; negative when the message is malformed.
int ReadProperties(sd_bus_message* m, std::string_view interface, UPowerReadings& readings) {
  int r = sd_bus_message_enter_container(m, 'a', "{sv}");
  if (r <= 0) return r < 0 ? r : -EBADMSG;
  while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
    const char* name = nullptr;
    if ((r = sd_bus_message_read(m, "s", &name)) < 0) return r;
    const PropertyRow* row = FindProperty(interface, name);
    if ((r = row ? row->read(m, readings) : sd_bus_message_skip(m, "v")) < 0) return r;
    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
  }
  if (r < 0) return r;
  return sd_bus_message_exit_container(m);
}

// True when m came from the connection named sender (the bus stamps every message with its sender's
// unique name, or the driver's name for its own).
bool SentBy(sd_bus_message* m, std::string_view sender) {
  const char* from = sd_bus_message_get_sender(m);
  return from != nullptr && !sender.empty() && sender == from;
}

// One GetAll call to owner; negative on failure, the reply in reply otherwise. An answer from anyone
// else is not taken.
int GetAll(sd_bus* bus, const std::string& owner, const char* path, const char* interface, SdBusError& error,
           SdBusMessage& reply) {
  sd_bus_message* raw = nullptr;
  const int r =
      sd_bus_call_method(bus, owner.c_str(), path, kPropertiesInterface, "GetAll", error.get(), &raw, "s", interface);
  reply.reset(raw);
  if (r >= 0 && !SentBy(reply.get(), owner)) return -EBADMSG;
  return r;
}

bool SaysNoSuchObject(const SdBusError& error) {
  for (const char* name : kNoSuchObjectErrors) {
    if (error.HasName(name)) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<UPowerPowerSource> UPowerPowerSource::Connect(std::chrono::microseconds call_timeout) {
  sd_bus* raw = nullptr;
  if (sd_bus_open_system(&raw) < 0) return nullptr;
  SdBus bus(raw);
  if (sd_bus_set_method_call_timeout(bus.get(), static_cast<std::uint64_t>(call_timeout.count())) < 0) {
    return nullptr;
  }
  auto source = std::make_unique<UPowerPowerSource>(Key{}, std::move(bus));
  if (!source->Subscribe()) return nullptr;
  return source;
}

UPowerPowerSource::UPowerPowerSource(Key, SdBus bus) : bus_(std::move(bus)) {}

bool UPowerPowerSource::Subscribe() {
  // Sent without waiting for the answers: the bus handles them before the first read, so no change
  // between subscribing and reading is missed. A subscription the bus refuses closes the connection.
  struct Subscription {
    const char* rule;
    sd_bus_message_handler_t handler;
    SdBusSlot* slot;
  };
  const Subscription subscriptions[] = {{kDeviceMatch, OnPropertiesChanged, &device_slot_},
                                        {kDaemonMatch, OnPropertiesChanged, &daemon_slot_},
                                        {kOwnerMatch, OnOwnerChanged, &owner_slot_}};
  for (const Subscription& s : subscriptions) {
    sd_bus_slot* slot = nullptr;
    if (sd_bus_add_match_async(bus_.get(), &slot, s.rule, s.handler, nullptr, this) < 0) return false;
    s.slot->reset(slot);
  }
  return true;
}

bool UPowerPowerSource::AskOwner() {
  SdBusError error;
  sd_bus_message* raw = nullptr;
  const int r = sd_bus_call_method(bus_.get(), kBusDriver, kBusDriverPath, kBusDriverInterface, "GetNameOwner",
                                   error.get(), &raw, "s", kService);
  SdBusMessage reply(raw);
  const char* owner = nullptr;
  // No owner (NameHasNoOwner) means no UPower on the bus.
  if (r < 0 || !SentBy(reply.get(), kBusDriver) || sd_bus_message_read(reply.get(), "s", &owner) <= 0 ||
      owner == nullptr || owner[0] != ':') {
    return false;
  }
  owner_ = owner;
  return true;
}

bool UPowerPowerSource::ReadAll() {
  // The owner is asked by its unique name, so that both answers come from the same UPower, the one whose
  // signals are taken from now on.
  if (owner_.empty() && !AskOwner()) return false;
  UPowerReadings readings;
  SdBusError daemon_error;
  SdBusMessage daemon;
  // The daemon answers for itself; without an answer there is no UPower to ask about the device.
  if (GetAll(bus_.get(), owner_, kDaemonPath, kDaemonInterface, daemon_error, daemon) < 0) return false;
  ReadProperties(daemon.get(), kDaemonInterface, readings);  // a malformed answer leaves the rest unknown

  SdBusError device_error;
  SdBusMessage device;
  if (GetAll(bus_.get(), owner_, kDevicePath, kDeviceInterface, device_error, device) >= 0) {
    ReadProperties(device.get(), kDeviceInterface, readings);
  } else if (!SaysNoSuchObject(device_error)) {
    return false;
  }
  readings_ = readings;
  return true;
}

bool UPowerPowerSource::Drain() {
  if (broken_) return false;
  int r = 0;
  while ((r = sd_bus_process(bus_.get(), nullptr)) > 0) {
  }
  if (r < 0 || sd_bus_is_open(bus_.get()) <= 0) broken_ = true;
  return !broken_;
}

bool UPowerPowerSource::GetSystemPowerStatus(SystemPowerStatus& status) {
  if (!Drain()) return false;
  if (stale_) {
    stale_ = false;  // a change arriving during the read makes it stale again
    if (!ReadAll()) {
      broken_ = true;
      return false;
    }
    // Signals that came in during the calls are no older than the answers; taking them in now keeps
    // their order.
    if (!Drain()) return false;
  }
  status = MapUPowerReadings(readings_);
  return true;
}

PowerWatchRequest UPowerPowerSource::WatchRequest() {
  PowerWatchRequest request;
  if (broken_) return request;
  const int events = sd_bus_get_events(bus_.get());
  std::uint64_t until = UINT64_MAX;
  if (events < 0 || sd_bus_get_timeout(bus_.get(), &until) < 0) {
    request.timeout_ms = 0;  // gone: the next ProcessPowerChanges finds out
    return request;
  }
  request.fd = sd_bus_get_fd(bus_.get());
  request.events = static_cast<short>(events);
  if (stale_) {
    request.timeout_ms = 0;
  } else if (until != UINT64_MAX) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t now_usec =
        static_cast<std::uint64_t>(now.tv_sec) * 1000000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000;
    const std::uint64_t ms = until <= now_usec ? 0 : (until - now_usec + 999) / 1000;
    request.timeout_ms = ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
  }
  return request;
}

bool UPowerPowerSource::ProcessPowerChanges() {
  const SystemPowerStatus before = MapUPowerReadings(readings_);
  if (!Drain()) return true;
  return stale_ || MapUPowerReadings(readings_) != before;
}

int UPowerPowerSource::OnPropertiesChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<UPowerPowerSource*>(userdata);
  if (!SentBy(m, self->owner_)) return 0;  // not UPower, or a UPower that has since left
  const char* interface = nullptr;
  if (sd_bus_message_read(m, "s", &interface) < 0) {
    self->stale_ = true;
    return 0;
  }
  const std::string_view path = sd_bus_message_get_path(m) ? sd_bus_message_get_path(m) : "";
  const bool ours = (path == kDevicePath && std::string_view(interface) == kDeviceInterface) ||
                    (path == kDaemonPath && std::string_view(interface) == kDaemonInterface);
  if (!ours) return 0;
  if (ReadProperties(m, interface, self->readings_) < 0) {
    self->stale_ = true;
    return 0;
  }
  // Properties named without their values: read them again.
  if (sd_bus_message_enter_container(m, 'a', "s") <= 0) {
    self->stale_ = true;
    return 0;
  }
  const char* name = nullptr;
  int r = 0;
  while ((r = sd_bus_message_read(m, "s", &name)) > 0) {
    if (FindProperty(interface, name)) self->stale_ = true;
  }
  if (r < 0) self->stale_ = true;
  return 0;
}

int UPowerPowerSource::OnOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<UPowerPowerSource*>(userdata);
  if (!SentBy(m, kBusDriver)) return 0;  // only the bus knows who owns a name
  const char* name = nullptr;
  const char* old_owner = nullptr;
  const char* new_owner = nullptr;
  if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0 || std::string_view(name) != kService) {
    return 0;
  }
  // UPower left, came back or was replaced: from now on only the new owner's signals count (none while it
  // is empty), and its figures are read afresh; when nobody owns the name, that read finds out.
  self->owner_ = new_owner;
  self->stale_ = true;
  return 0;
}

}  // namespace tavrel::platform
