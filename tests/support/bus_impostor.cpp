/*
 * Lets a test client on a private bus query the bus driver and forge signals. It can list the
 * unique names of the connections, resolve a name's owner, and send PropertiesChanged or
 * NameOwnerChanged with any destination. Each call builds its message step by step, and the first
 * failing step's code goes to CheckBusCall, which throws. Sync is a round trip to the driver, so a
 * test can call it after sending to know the bus has handled those signals.
 */
#include "tests/support/bus_impostor.h"

#include <cstring>
#include <stdexcept>

namespace tavrel::testing {
namespace {

// The driver's well-known name, used here both as the destination and as the interface of its
// methods.
constexpr const char* kDriver = "org.freedesktop.DBus";
constexpr const char* kDriverPath = "/org/freedesktop/DBus";

using Message = std::unique_ptr<sd_bus_message, sd_bus_message* (*)(sd_bus_message*)>;

}  // namespace

// ConnectTestBus throws std::runtime_error when the connection cannot be made.
BusImpostor::BusImpostor(const std::string& address) : bus_(ConnectTestBus(address)) {}

// sd_bus_get_unique_name never fills error, so on failure CheckBusCall reports strerror of the
// code.
std::string BusImpostor::UniqueName() const {
  const char* name = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  CheckBusCall(sd_bus_get_unique_name(bus_.get(), &name), error, "sd_bus_get_unique_name");
  return name;
}

// ListNames also returns well-known names. Only those starting with ':' (unique connection names)
// are kept. The loop stops when the read returns 0 at the end of the array, or on any failure,
// which CheckBusCall then throws.
std::set<std::string> BusImpostor::Connections() {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* raw = nullptr;
  int r = sd_bus_call_method(bus_.get(), kDriver, kDriverPath, kDriver, "ListNames", &error, &raw, "");
  Message reply(raw, sd_bus_message_unref);
  if (r >= 0) r = sd_bus_message_enter_container(raw, 'a', "s");
  std::set<std::string> names;
  const char* name = nullptr;
  while (r >= 0 && (r = sd_bus_message_read(raw, "s", &name)) > 0) {
    if (name[0] == ':') names.insert(name);
  }
  CheckBusCall(r, error, "ListNames");
  return names;
}

// For a name nobody holds, the driver answers NameHasNoOwner. That error is freed and mapped to
// "", and every other failure throws.
std::string BusImpostor::OwnerOf(const std::string& name) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* raw = nullptr;
  const int r =
      sd_bus_call_method(bus_.get(), kDriver, kDriverPath, kDriver, "GetNameOwner", &error, &raw, "s", name.c_str());
  Message reply(raw, sd_bus_message_unref);
  if (r < 0 && sd_bus_error_has_name(&error, "org.freedesktop.DBus.Error.NameHasNoOwner")) {
    sd_bus_error_free(&error);
    return "";
  }
  const char* owner = nullptr;
  // A failed call passes its own code through; otherwise the reply's single string is read.
  CheckBusCall(r < 0 ? r : sd_bus_message_read(raw, "s", &owner), error, "GetNameOwner");
  return owner;
}

// Each step runs only while r is non-negative, so the first failure skips the rest and is the one
// reported. The invalidated array is opened and closed even when empty, so the body always has all
// three arguments.
void BusImpostor::SendPropertiesChanged(const std::string& destination, const std::string& path,
                                        const std::string& interface, const std::vector<MockProperty>& changed,
                                        const std::vector<std::string>& invalidated) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* raw = nullptr;
  int r =
      sd_bus_message_new_signal(bus_.get(), &raw, path.c_str(), "org.freedesktop.DBus.Properties", "PropertiesChanged");
  Message signal(raw, sd_bus_message_unref);
  // An empty destination leaves the signal unaddressed, which the bus delivers to every matching
  // listener.
  if (r >= 0 && !destination.empty()) r = sd_bus_message_set_destination(raw, destination.c_str());
  if (r >= 0) r = sd_bus_message_append(raw, "s", interface.c_str());
  if (r >= 0) r = AppendProperties(raw, changed);
  if (r >= 0) r = sd_bus_message_open_container(raw, 'a', "s");
  for (const std::string& name : invalidated) {
    if (r >= 0) r = sd_bus_message_append(raw, "s", name.c_str());
  }
  if (r >= 0) r = sd_bus_message_close_container(raw);
  if (r >= 0) r = sd_bus_send(bus_.get(), raw, nullptr);
  CheckBusCall(r, error, "sending PropertiesChanged");
}

void BusImpostor::SendNameOwnerChanged(const std::string& destination, const std::string& name,
                                       const std::string& old_owner, const std::string& new_owner) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* raw = nullptr;
  // Uses the driver's path and interface, but the bus stamps this client's unique name as the
  // sender.
  int r = sd_bus_message_new_signal(bus_.get(), &raw, kDriverPath, kDriver, "NameOwnerChanged");
  Message signal(raw, sd_bus_message_unref);
  if (r >= 0 && !destination.empty()) r = sd_bus_message_set_destination(raw, destination.c_str());
  if (r >= 0) r = sd_bus_message_append(raw, "sss", name.c_str(), old_owner.c_str(), new_owner.c_str());
  if (r >= 0) r = sd_bus_send(bus_.get(), raw, nullptr);
  CheckBusCall(r, error, "sending NameOwnerChanged");
}

// The bus handles one connection's messages in order, so the GetId reply arrives only after
// everything sent earlier; the reply itself is discarded.
void BusImpostor::Sync() {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const int r = sd_bus_call_method(bus_.get(), kDriver, kDriverPath, kDriver, "GetId", &error, nullptr, "");
  CheckBusCall(r, error, "GetId");
}

}  // namespace tavrel::testing
