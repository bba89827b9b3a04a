#pragma once
// Owning wrappers for kernel handles and mapped views: closed exactly once, movable, not copyable.
#include <utility>

#include "platform/win32/windows_api.h"

namespace tavrel::platform {

// Owns one pointer-like value that Traits::Release gives back to the system; nullptr means none.
template <typename Traits>
class UniqueSystemObject {
 public:
  using Value = typename Traits::Value;

  UniqueSystemObject() = default;
  explicit UniqueSystemObject(Value value) : value_(Traits::Adopt(value)) {}
  ~UniqueSystemObject() { Reset(); }
  UniqueSystemObject(UniqueSystemObject&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  UniqueSystemObject& operator=(UniqueSystemObject&& other) noexcept {
    if (this != &other) {
      Reset();
      value_ = std::exchange(other.value_, nullptr);
    }
    return *this;
  }
  UniqueSystemObject(const UniqueSystemObject&) = delete;
  UniqueSystemObject& operator=(const UniqueSystemObject&) = delete;

  Value Get() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }
  void Reset() {
    if (value_ != nullptr) Traits::Release(std::exchange(value_, nullptr));
  }

 private:
  Value value_ = nullptr;
};

struct KernelHandleTraits {
  using Value = HANDLE;
  // Both null and INVALID_HANDLE_VALUE mean "no handle": the calls answer failure either way.
  static HANDLE Adopt(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }
  static void Release(HANDLE handle) { ::CloseHandle(handle); }
};

struct MapViewTraits {
  using Value = void*;
  static void* Adopt(void* view) { return view; }
  static void Release(void* view) { ::UnmapViewOfFile(view); }
};

using UniqueHandle = UniqueSystemObject<KernelHandleTraits>;
using UniqueMapView = UniqueSystemObject<MapViewTraits>;

}  // namespace tavrel::platform
