#pragma once
// Which locale the user chose for one category, as the C library reads it from the environment.
#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace tavrel::platform {

// The value of the first of the variables (most specific first, e.g. LC_ALL, LC_CTYPE, LANG) that is
// set and not empty; empty when none is.
inline std::string_view LocaleFromEnvironment(std::initializer_list<const char*> variables) {
  for (const char* name : variables) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace tavrel::platform
