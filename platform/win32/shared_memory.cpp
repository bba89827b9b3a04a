// Named shared memory as a page-file-backed file mapping. An unprefixed name lives in the session's
// namespace, and the mapping vanishes with the last handle, so a later launch gets a new, zero-filled block.
// The claim is the mapping's creation: the process that created it holds the claim for as long as it
// keeps it open, and everyone who opened it after learns so from ERROR_ALREADY_EXISTS, in the same call.
#include "platform/shared_memory.h"

#include <cstdint>

#include "platform/errors.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/windows_api.h"

namespace tavrel::platform {
namespace {

class Win32SharedMemory : public SharedMemory {
 public:
  Win32SharedMemory(UniqueHandle mapping, UniqueMapView view, std::size_t size, bool created)
      : mapping_(std::move(mapping)), view_(std::move(view)), size_(size), created_(created) {}
  ~Win32SharedMemory() override {
    // The view goes before the mapping object, as the members would not guarantee by themselves.
    view_.Reset();
    mapping_.Reset();
  }

  std::byte* Data() override { return static_cast<std::byte*>(view_.Get()); }
  std::size_t Size() const override { return size_; }

  bool TryClaim() override { return created_; }
  bool ClaimedElsewhere() override { return !created_; }
  // Nothing to wake: the running copy looks at the block once a cycle.
  bool WakeClaimHolder() override { return false; }

 private:
  UniqueHandle mapping_;
  UniqueMapView view_;
  std::size_t size_;
  bool created_;
};

}  // namespace

std::unique_ptr<SharedMemory> OpenSharedMemory(const std::string& name, std::size_t size) {
  const auto wide_size = static_cast<std::uint64_t>(size);
  UniqueHandle mapping(::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                            static_cast<DWORD>(wide_size >> 32), static_cast<DWORD>(wide_size),
                                            name.c_str()));
  if (!mapping) throw EFCreateError(LastWin32CallError("CreateFileMappingA"));
  const bool created = ::GetLastError() != ERROR_ALREADY_EXISTS;
  UniqueMapView view(::MapViewOfFile(mapping.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
  if (!view) throw EFCreateError(LastWin32CallError("MapViewOfFile"));
  return std::make_unique<Win32SharedMemory>(std::move(mapping), std::move(view), size, created);
}

std::vector<std::string> ListSharedMemory(const std::string& prefix) {
  // Only a test for the one name: listing a session's objects has no documented call.
  UniqueHandle mapping(::OpenFileMappingA(FILE_MAP_READ, FALSE, prefix.c_str()));
  if (!mapping) return {};
  return {prefix};
}

}  // namespace tavrel::platform
