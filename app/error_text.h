#pragma once
// The text shown for an error that ends a program.
#include <exception>
#include <string>

namespace tavrel {

// The platform's out-of-memory message for an allocation failure, the error's own message otherwise:
// no text names a type of the C++ library.
std::string ErrorText(const std::exception& error);

}  // namespace tavrel
