#pragma once
// A test's own client connection to a private bus, and the error check its calls share.
#include <systemd/sd-bus.h>

#include <memory>
#include <string>

namespace tavrel::testing {

struct BusCloser {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using TestBus = std::unique_ptr<sd_bus, BusCloser>;

// Connects to the bus at address as a client; throws std::runtime_error when it cannot.
TestBus ConnectTestBus(const std::string& address);

// Frees error; throws std::runtime_error naming what when r is negative.
void CheckBusCall(int r, sd_bus_error& error, const std::string& what);

}  // namespace tavrel::testing
