#pragma once
// Another client on a private bus that sends what only UPower or the bus driver should: UPower's property
// changes and the driver's NameOwnerChanged, straight to one connection or to everyone. The bus stamps
// them with this client's own unique name, as it would any other client's.
#include <systemd/sd-bus.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_bus_client.h"
#include "tests/support/upower_mock.h"

namespace tavrel::testing {

class BusImpostor {
 public:
  // Connects to the bus at address; throws std::runtime_error when it cannot.
  explicit BusImpostor(const std::string& address);

  std::string UniqueName() const;
  // The unique names of every connection on the bus now.
  std::set<std::string> Connections();
  // The unique name that owns name now; empty when nobody does.
  std::string OwnerOf(const std::string& name);

  // PropertiesChanged of interface at path, with changed values and invalidated names; to destination,
  // or to everyone when it is empty.
  void SendPropertiesChanged(const std::string& destination, const std::string& path, const std::string& interface,
                             const std::vector<MockProperty>& changed, const std::vector<std::string>& invalidated);
  // NameOwnerChanged(name, old_owner, new_owner) as the bus driver sends it, but from this client.
  void SendNameOwnerChanged(const std::string& destination, const std::string& name, const std::string& old_owner,
                            const std::string& new_owner);
  // Returns once the bus has handled everything this client sent before (a call the bus answers).
  void Sync();

 private:
  TestBus bus_;
};

}  // namespace tavrel::testing
