/*
 * Wraps dlopen, dlsym and dlclose so that each loaded handle is closed once, by whichever object
 * owns it after moves. A failure comes back as an empty optional or a null address, with dlerror's
 * text after the failing call's name written into error when one is given.
 */
#include "platform/linux/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace tavrel::platform {
namespace {

void SetError(std::string* error, const std::string& call) {
  if (error == nullptr) return;
  // dlerror hands back the latest message and clears it; null means none was recorded, hence the
  // fallback text.
  const char* text = dlerror();
  *error = call + ": " + (text != nullptr ? text : "unknown error");
}

}  // namespace

std::optional<SharedLibrary> SharedLibrary::Open(const std::string& file_name, bool keep_mapped, std::string* error) {
  void* handle = dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL | (keep_mapped ? RTLD_NODELETE : 0));
  if (handle == nullptr) {
    SetError(error, "dlopen");
    return std::nullopt;
  }
  return SharedLibrary(handle);
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

// The source is left null, so its destructor and later assignments close nothing.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    // The handle already held is closed first, or it would stay loaded with no owner.
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void* SharedLibrary::Symbol(const std::string& name, std::string* error) const {
  dlerror();  // drop a stale message, so that the one reported is this call's
  void* address = dlsym(handle_, name.c_str());
  if (address == nullptr) SetError(error, "dlsym");
  return address;
}

}  // namespace tavrel::platform
