/*
 * Opens a client connection to a bus at a given address and turns negative sd-bus return codes
 * into std::runtime_error.
 */
#include "tests/support/test_bus_client.h"

#include <cstring>
#include <stdexcept>

namespace tavrel::testing {

TestBus ConnectTestBus(const std::string& address) {
  sd_bus* raw = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int r = sd_bus_new(&raw);
  // Owns the connection at once, so it is released on every failure path.
  TestBus bus(raw);
  if (r >= 0) r = sd_bus_set_address(raw, address.c_str());
  if (r >= 0) r = sd_bus_set_bus_client(raw, 1);
  if (r >= 0) r = sd_bus_start(raw);
  CheckBusCall(r, error, "connecting to " + address);
  return bus;
}

void CheckBusCall(int r, sd_bus_error& error, const std::string& what) {
  // The message is taken before error is freed and prefers the bus error's text over strerror.
  const std::string message = error.message ? error.message : std::strerror(-r);
  sd_bus_error_free(&error);
  if (r < 0) throw std::runtime_error(what + ": " + message);
}

}  // namespace tavrel::testing
