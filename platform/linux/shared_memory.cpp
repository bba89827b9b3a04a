#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/linux/posix_shared_memory.h"
#include "platform/linux/sys_error.h"
#include "platform/messages.h"
#include "platform/shared_memory.h"

namespace tavrel::platform {

namespace {

// The block's name as one path component: a "/" in it cannot leave the folder.
std::string Component(const std::string& name) {
  std::string safe = name;
  for (char& c : safe) {
    if (c == '/') c = '_';
  }
  return safe;
}

// The block is backed by a file (or shm object) that outlives its users; an open-file-description lock
// held while it is open ties its contents to them instead: whoever can lock it exclusively is alone and
// starts from zeros, then keeps a shared lock like everybody else.
class PosixSharedMemory : public SharedMemory {
 public:
  PosixSharedMemory(const std::string& name, std::size_t size) : size_(size) {
    if (size == 0) Fail(std::string(MessageText(MessageId::SharedMemoryEmpty)));
    SharedMemoryLocation where = LocateSharedMemory(name);
    constexpr int kFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    fd_ = where.in_runtime_dir ? ::open(where.path.c_str(), kFlags, 0600) : ::shm_open(where.path.c_str(), kFlags, 0600);
    if (fd_ < 0) Fail(SysCallError(where.in_runtime_dir ? "open" : "shm_open", errno));

    struct stat st{};
    if (::fstat(fd_, &st) != 0) Fail(SysCallError("fstat", errno));
    if (!S_ISREG(st.st_mode)) Fail(std::string(MessageText(MessageId::SharedMemoryNotRegularFile)));
    if (st.st_uid != ::geteuid()) Fail(FormatText(MessageId::SharedMemoryOwner, {std::to_string(st.st_uid)}));
    if ((st.st_mode & 077) != 0) Fail(std::string(MessageText(MessageId::SharedMemoryOpenToOthers)));

    struct flock lock{};
    lock.l_whence = SEEK_SET;  // l_start 0 and l_len 0: the whole file
    lock.l_type = F_WRLCK;
    if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) {
      // Alone: whatever the block held belongs to processes that have ended.
      if (::ftruncate(fd_, 0) != 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail(SysCallError("ftruncate", errno));
      lock.l_type = F_RDLCK;
      if (::fcntl(fd_, F_OFD_SETLK, &lock) != 0) Fail(SysCallError("fcntl(F_OFD_SETLK)", errno));
    } else if (errno == EAGAIN || errno == EACCES) {
      // Waits only while the first user is still zero-filling.
      lock.l_type = F_RDLCK;
      while (::fcntl(fd_, F_OFD_SETLKW, &lock) != 0) {
        if (errno != EINTR) Fail(SysCallError("fcntl(F_OFD_SETLKW)", errno));
      }
    } else {
      Fail(SysCallError("fcntl(F_OFD_SETLK)", errno));
    }

    if (::fstat(fd_, &st) != 0) Fail(SysCallError("fstat", errno));
    if (static_cast<std::size_t>(st.st_size) < size) Fail(std::string(MessageText(MessageId::SharedMemoryTooSmall)));
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (view == MAP_FAILED) Fail(SysCallError("mmap", errno));
    data_ = static_cast<std::byte*>(view);
  }

  PosixSharedMemory(const PosixSharedMemory&) = delete;
  PosixSharedMemory& operator=(const PosixSharedMemory&) = delete;

  ~PosixSharedMemory() override { Release(); }

  std::byte* Data() override { return data_; }
  std::size_t Size() const override { return size_; }

 private:
  [[noreturn]] void Fail(const std::string& detail) {
    Release();
    throw EFCreateError(detail);
  }

  void Release() {
    if (data_) ::munmap(data_, size_);
    data_ = nullptr;
    if (fd_ >= 0) ::close(fd_);  // drops the lock
    fd_ = -1;
  }

  std::size_t size_;
  int fd_ = -1;
  std::byte* data_ = nullptr;
};

}  // namespace

SharedMemoryLocation LocateSharedMemory(const std::string& name) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    return {true, std::string(runtime) + "/" + Component(name)};
  }
  return {false, "/" + Component(name) + ".uid" + std::to_string(::geteuid())};
}

std::unique_ptr<SharedMemory> OpenSharedMemory(const std::string& name, std::size_t size) {
  return std::make_unique<PosixSharedMemory>(name, size);
}

}  // namespace tavrel::platform
