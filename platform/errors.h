#pragma once
// Exceptions raised by platform services. Messages are shown to the user as they stand.
#include <stdexcept>
#include <string>

namespace tavrel::platform {

// A platform service failed in a way the program cannot carry on from (lost X connection, ...).
class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file or named object could not be created or opened.
class EFCreateError : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

}  // namespace tavrel::platform
