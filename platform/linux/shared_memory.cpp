#include "platform/shared_memory.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/errors.h"
#include "platform/linux/posix_shared_memory.h"
#include "platform/linux/sys_error.h"
#include "platform/messages.h"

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

// The owner of a file, as "name (uid N)" or "uid N" when the user has no name.
std::string OwnerName(uid_t uid) {
  const passwd* pw = ::getpwuid(uid);
  const std::string number = "uid " + std::to_string(uid);
  return pw != nullptr && pw->pw_name != nullptr ? std::string(pw->pw_name) + " (" + number + ")" : number;
}

// A folder only we can enter: a real folder (not a link to one), ours, without group or other bits.
// The message naming the folder and why it is not, or "" when it is.
std::string PrivateFolderFault(const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return folder + ": " + SysCallError("lstat", errno);
  if (!S_ISDIR(st.st_mode)) return FormatText(MessageId::SharedMemoryNotFolder, {folder});
  if (st.st_uid != ::geteuid()) return FormatText(MessageId::SharedMemoryOwner, {folder, OwnerName(st.st_uid)});
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) return FormatText(MessageId::SharedMemoryFolderOpenToOthers, {folder});
  return {};
}

std::string TemporaryFolder() {
  if (const char* tmp = std::getenv("TMPDIR"); tmp && tmp[0] == '/') return tmp;
  return "/tmp";
}

// The block is backed by a file that outlives its users; an open-file-description lock held while it
// is open ties its contents to them instead: whoever can lock it exclusively is alone and starts from
// zeros, then keeps a shared lock like everybody else.
class PosixSharedMemory : public SharedMemory {
 public:
  PosixSharedMemory(const std::string& name, std::size_t size) : size_(size) {
    if (size == 0) Fail(std::string(MessageText(MessageId::SharedMemoryEmpty)));
    const SharedMemoryLocation where = LocateSharedMemory(name);
    // Made the way a private socket folder is: created 0700 when missing, then checked whether new or
    // not, since someone else may have made it first.
    if (::mkdir(where.folder.c_str(), 0700) != 0 && errno != EEXIST)
      Fail(where.folder + ": " + SysCallError("mkdir", errno));
    if (const std::string fault = PrivateFolderFault(where.folder); !fault.empty()) Fail(fault);

    // Non-blocking, so that whatever sits under the name is looked at instead of waited on.
    constexpr int kFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    fd_ = ::open(where.path.c_str(), kFlags, 0600);
    if (fd_ < 0) Fail(where.path + ": " + SysCallError("open", errno));

    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail(where.path + ": " + SysCallError("fstat", errno));
    if (!S_ISREG(st.st_mode)) Fail(FormatText(MessageId::SharedMemoryNotRegularFile, {where.path}));
    if (st.st_uid != ::geteuid()) Fail(FormatText(MessageId::SharedMemoryOwner, {where.path, OwnerName(st.st_uid)}));
    if ((st.st_mode & 077) != 0) Fail(FormatText(MessageId::SharedMemoryOpenToOthers, {where.path}));
    // A second name for the same file could be anyone's file; zero-filling it would destroy it.
    if (st.st_nlink != 1) Fail(FormatText(MessageId::SharedMemoryHardLink, {where.path, std::to_string(st.st_nlink)}));
    if (::fcntl(fd_, F_SETFL, O_RDWR) != 0) Fail(where.path + ": " + SysCallError("fcntl(F_SETFL)", errno));

    struct flock lock {};
    lock.l_whence = SEEK_SET;  // l_start 0 and l_len 0: the whole file
    lock.l_type = F_WRLCK;
    if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) {
      // Alone: whatever the block held belongs to processes that have ended.
      if (::ftruncate(fd_, 0) != 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        Fail(SysCallError("ftruncate", errno));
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
  std::string folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime && runtime[0] == '/' && PrivateFolderFault(runtime).empty()) {
    folder = runtime;
  } else {
    folder = TemporaryFolder() + "/tavrel-" + std::to_string(::geteuid());
  }
  return {folder, folder + "/" + Component(name)};
}

std::unique_ptr<SharedMemory> OpenSharedMemory(const std::string& name, std::size_t size) {
  return std::make_unique<PosixSharedMemory>(name, size);
}

std::vector<std::string> ListSharedMemory(const std::string& prefix) {
  const SharedMemoryLocation where = LocateSharedMemory(prefix);
  const std::string start = Component(prefix);
  std::vector<std::string> names;
  // A folder that is missing or not private holds no block of ours; opening one would say why.
  if (!PrivateFolderFault(where.folder).empty()) return names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(where.folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind(start, 0) == 0) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace tavrel::platform
