#pragma once
// Owning wrappers for kernel handles and mapped views: closed exactly once, movable, not copyable.
#include <utility>

#include "platform/win32/windows_api.h"

namespace tavrel::platform {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  // Takes h; both null and INVALID_HANDLE_VALUE mean "no handle".
  explicit UniqueHandle(HANDLE h) : handle_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Reset() {
    if (handle_ != nullptr) ::CloseHandle(std::exchange(handle_, nullptr));
  }

 private:
  HANDLE handle_ = nullptr;
};

class UniqueMapView {
 public:
  UniqueMapView() = default;
  explicit UniqueMapView(void* view) : view_(view) {}
  ~UniqueMapView() { Reset(); }
  UniqueMapView(UniqueMapView&& other) noexcept : view_(std::exchange(other.view_, nullptr)) {}
  UniqueMapView& operator=(UniqueMapView&& other) noexcept {
    if (this != &other) {
      Reset();
      view_ = std::exchange(other.view_, nullptr);
    }
    return *this;
  }
  UniqueMapView(const UniqueMapView&) = delete;
  UniqueMapView& operator=(const UniqueMapView&) = delete;

  void* Get() const { return view_; }
  explicit operator bool() const { return view_ != nullptr; }
  void Reset() {
    if (view_ != nullptr) ::UnmapViewOfFile(std::exchange(view_, nullptr));
  }

 private:
  void* view_ = nullptr;
};

}  // namespace tavrel::platform
