#pragma once
// A shared library loaded at run time (dlopen), closed when the handle goes.
#include <optional>
#include <string>

namespace tavrel::platform {

class SharedLibrary {
 public:
  // Loads the library with all its symbols bound now, kept out of the global symbol scope. On failure
  // the result is empty and error (when given) says why: "dlopen: libfoo.so.1: cannot open ...".
  // keep_mapped leaves the code and data in place after the last close.
  static std::optional<SharedLibrary> Open(const std::string& file_name, bool keep_mapped = false,
                                           std::string* error = nullptr);
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of a function or variable the library exports, or null with error set.
  void* Symbol(const std::string& name, std::string* error = nullptr) const;

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace tavrel::platform
