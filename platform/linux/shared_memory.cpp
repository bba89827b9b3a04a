#include "platform/shared_memory.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "messages/messages.h"
#include "platform/display_identity.h"
#include "platform/errors.h"
#include "platform/linux/posix_shared_memory.h"
#include "platform/linux/stop_signal_fd.h"
#include "platform/linux/sys_error.h"
#include "platform/linux/unique_fd.h"
#include "platform/linux/x11_claim.h"

namespace tavrel::platform {

using messages::FormatText;
using messages::MessageId;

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

// A folder made for this process alone when the folder of the user's own under the temporary folder is
// taken by something else: a fresh name nobody can have made first, checked after creation all the
// same. Made again when it has gone meanwhile; removed with its contents when the process ends normally.
class FreshFolder {
 public:
  static std::string Path() {
    static FreshFolder folders;
    return folders.Current();
  }
  FreshFolder(const FreshFolder&) = delete;
  FreshFolder& operator=(const FreshFolder&) = delete;
  ~FreshFolder() {
    std::error_code ignored;
    for (const std::string& path : made_) std::filesystem::remove_all(path, ignored);
  }

 private:
  FreshFolder() = default;
  std::string Current() {
    if (!made_.empty() && PrivateFolderFault(made_.back()).empty()) return made_.back();
    std::string pattern = TemporaryFolder() + "/tavrel-" + std::to_string(::geteuid()) + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw EFCreateError(pattern + ": " + SysCallError("mkdtemp", errno));
    made_.push_back(pattern);
    if (const std::string fault = PrivateFolderFault(pattern); !fault.empty()) throw EFCreateError(fault);
    return pattern;
  }
  std::vector<std::string> made_;
};

// The user's private folder for the blocks, when one stands ready: $XDG_RUNTIME_DIR when private, else
// tavrel-<uid> under the temporary folder when it is private already. Creates nothing.
std::optional<std::string> StandingFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime && runtime[0] == '/' && PrivateFolderFault(runtime).empty())
    return std::string(runtime);
  const std::string own = TemporaryFolder() + "/tavrel-" + std::to_string(::geteuid());
  if (PrivateFolderFault(own).empty()) return own;
  return std::nullopt;
}

// The folder of a block keyed by a socket path (sway's, "...@sway:/path" or "...@/path"): the socket's
// own folder, reached through its canonical path, when it is a private folder of the user's own, as a
// runtime folder is. So every launch that names the same socket finds the same block, whatever its
// environment.
std::optional<std::string> SocketFolder(const std::string& name) {
  const auto at = name.find('@');
  if (at == std::string::npos) return std::nullopt;
  std::string socket = name.substr(at + 1);
  if (socket.rfind("sway:", 0) == 0) socket.erase(0, 5);
  if (socket.empty() || socket.front() != '/') return std::nullopt;
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::canonical(socket, ec);
  if (ec) return std::nullopt;
  const std::string folder = canonical.parent_path().string();
  if (!PrivateFolderFault(folder).empty()) return std::nullopt;
  return folder;
}

// The X display whose server keeps the block name: the part after "@" when it names an X display (the
// launch's own display as "", so that it is reached exactly as $DISPLAY says); none for a block of
// shared memory.
std::optional<std::string> XDisplayOfBlock(const std::string& name) {
  const auto at = name.find('@');
  if (at == std::string::npos) return std::nullopt;
  const std::string display = name.substr(at + 1);
  if (display.empty() || display.rfind("sway:", 0) == 0 || display.find(':') == std::string::npos) return std::nullopt;
  if (display == CurrentDisplayIdentity()) return std::string();
  return display;
}

// Opens the file at path (creating it 0600 when create is set) and checks that it is a file of the
// user's own that nobody else can reach. Throws EFCreateError naming the path and why.
UniqueFd OpenPrivateFile(const std::string& path, bool create) {
  // Non-blocking, so that whatever sits under the name is looked at instead of waited on.
  const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT : 0);
  UniqueFd fd(::open(path.c_str(), flags, 0600));
  if (fd.Get() < 0) throw EFCreateError(path + ": " + SysCallError("open", errno));
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) throw EFCreateError(path + ": " + SysCallError("fstat", errno));
  if (!S_ISREG(st.st_mode)) throw EFCreateError(MessageId::SharedMemoryNotRegularFile, {path});
  if (st.st_uid != ::geteuid()) throw EFCreateError(MessageId::SharedMemoryOwner, {path, OwnerName(st.st_uid)});
  if ((st.st_mode & 077) != 0) throw EFCreateError(MessageId::SharedMemoryOpenToOthers, {path});
  // A second name for the same file could be anyone's file; zero-filling it would destroy it.
  if (st.st_nlink != 1) throw EFCreateError(MessageId::SharedMemoryHardLink, {path, std::to_string(st.st_nlink)});
  if (::fcntl(fd.Get(), F_SETFL, O_RDWR) != 0) throw EFCreateError(path + ": " + SysCallError("fcntl(F_SETFL)", errno));
  return fd;
}

// The claim files this process holds a claim on. A process-associated lock goes when the process closes
// any descriptor of the file, so a held claim file is never opened a second time.
std::set<std::string>& HeldClaims() {
  static std::set<std::string> held;
  return held;
}

// The claim's lock: a process-associated write lock on the claim file's first byte. Being
// process-associated, it dies with its holder, and F_GETLK names the holder's process id from the
// kernel's own record, which never outlives the holder as a written number would.
struct flock ClaimLock(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  return lock;
}

// The process holding the claim of the file fd, or 0 when none (or none this process can see).
pid_t ClaimHolder(int fd, const std::string& path) {
  struct flock lock = ClaimLock(F_WRLCK);
  if (::fcntl(fd, F_GETLK, &lock) != 0) throw EFCreateError(path + ": " + SysCallError("fcntl(F_GETLK)", errno));
  return lock.l_type == F_UNLCK ? 0 : lock.l_pid;
}

// The block is backed by a file that outlives its users; an open-file-description lock held while it
// is open ties its contents to them instead: whoever can lock it exclusively is alone and starts from
// zeros, then keeps a shared lock like everybody else. The claim lives in a second file beside it.
class PosixSharedMemory : public SharedMemory {
 public:
  PosixSharedMemory(const std::string& name, std::size_t size) : size_(size) {
    if (size == 0) throw EFCreateError(MessageId::SharedMemoryEmpty, {});
    SharedMemoryLocation where = LocateSharedMemory(name);
    // Made the way a private socket folder is: created 0700 when missing, then checked whether new or
    // not, since someone else may have made it first. A folder someone else made never stops the
    // program: the block goes to a fresh folder instead.
    if (::mkdir(where.folder.c_str(), 0700) != 0 && errno != EEXIST)
      throw EFCreateError(where.folder + ": " + SysCallError("mkdir", errno));
    if (!PrivateFolderFault(where.folder).empty()) where = LocationIn(FreshFolder::Path(), name);
    claim_path_ = where.claim_path;

    fd_ = OpenPrivateFile(where.path, true);
    struct flock lock {};
    lock.l_whence = SEEK_SET;  // l_start 0 and l_len 0: the whole file
    lock.l_type = F_WRLCK;
    if (::fcntl(fd_.Get(), F_OFD_SETLK, &lock) == 0) {
      // Alone: whatever the block held belongs to processes that have ended.
      if (::ftruncate(fd_.Get(), 0) != 0 || ::ftruncate(fd_.Get(), static_cast<off_t>(size)) != 0)
        throw EFCreateError(SysCallError("ftruncate", errno));
      lock.l_type = F_RDLCK;
      if (::fcntl(fd_.Get(), F_OFD_SETLK, &lock) != 0) throw EFCreateError(SysCallError("fcntl(F_OFD_SETLK)", errno));
    } else if (errno == EAGAIN || errno == EACCES) {
      // Waits only while the first user is still zero-filling.
      lock.l_type = F_RDLCK;
      while (::fcntl(fd_.Get(), F_OFD_SETLKW, &lock) != 0) {
        if (errno != EINTR) throw EFCreateError(SysCallError("fcntl(F_OFD_SETLKW)", errno));
      }
    } else {
      throw EFCreateError(SysCallError("fcntl(F_OFD_SETLK)", errno));
    }

    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0) throw EFCreateError(SysCallError("fstat", errno));
    if (static_cast<std::size_t>(st.st_size) < size) throw EFCreateError(MessageId::SharedMemoryTooSmall, {});
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_.Get(), 0);
    if (view == MAP_FAILED) throw EFCreateError(SysCallError("mmap", errno));
    data_ = static_cast<std::byte*>(view);
  }

  PosixSharedMemory(const PosixSharedMemory&) = delete;
  PosixSharedMemory& operator=(const PosixSharedMemory&) = delete;

  ~PosixSharedMemory() override {
    if (data_) ::munmap(data_, size_);
    if (claim_fd_.Get() >= 0) HeldClaims().erase(claim_path_);
    // The descriptors close after this, dropping the locks.
  }

  std::byte* Data() override { return data_; }
  std::size_t Size() const override { return size_; }

  bool TryClaim() override {
    if (claim_fd_.Get() >= 0) return true;
    if (HeldClaims().count(claim_path_) != 0) return false;
    UniqueFd fd = OpenPrivateFile(claim_path_, true);
    struct flock lock = ClaimLock(F_WRLCK);
    if (::fcntl(fd.Get(), F_SETLK, &lock) != 0) {
      if (errno == EAGAIN || errno == EACCES) return false;
      throw EFCreateError(claim_path_ + ": " + SysCallError("fcntl(F_SETLK)", errno));
    }
    claim_fd_ = std::move(fd);
    HeldClaims().insert(claim_path_);
    return true;
  }

  bool ClaimedElsewhere() override {
    if (HeldClaims().count(claim_path_) != 0) return false;
    const std::optional<UniqueFd> fd = OpenClaimFile();
    return fd && ClaimHolder(fd->Get(), claim_path_) != 0;
  }

  bool WakeClaimHolder() override {
    if (HeldClaims().count(claim_path_) != 0) return false;
    const std::optional<UniqueFd> fd = OpenClaimFile();
    if (!fd) return false;
    const pid_t holder = ClaimHolder(fd->Get(), claim_path_);
    if (holder <= 0) return false;
    // The id names the holder only while it holds the lock: pin the process, then ask the lock again,
    // so that an id reused by another process after the holder ended is never signalled. (Through
    // syscall(): the C library's header for process descriptors lacks C linkage.)
    const UniqueFd process(static_cast<int>(::syscall(SYS_pidfd_open, holder, 0U)));
    if (process.Get() < 0 && errno != ENOSYS) return false;
    if (ClaimHolder(fd->Get(), claim_path_) != holder) return false;
    // A kernel without process descriptors leaves only the moment between the two looks.
    if (process.Get() < 0) return ::kill(holder, kLookSignal) == 0;
    return ::syscall(SYS_pidfd_send_signal, process.Get(), kLookSignal, nullptr, 0U) == 0;
  }

 private:
  // The claim file when it exists; a missing one has never been claimed.
  std::optional<UniqueFd> OpenClaimFile() const {
    struct stat st {};
    if (::lstat(claim_path_.c_str(), &st) != 0 && errno == ENOENT) return std::nullopt;
    return OpenPrivateFile(claim_path_, false);
  }

  std::size_t size_;
  std::string claim_path_;
  UniqueFd fd_;
  UniqueFd claim_fd_;
  std::byte* data_ = nullptr;
};

}  // namespace

SharedMemoryLocation LocationIn(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + Component(name);
  return {folder, path, path + kClaimSuffix};
}

SharedMemoryLocation LocateSharedMemory(const std::string& name) {
  if (std::optional<std::string> folder = SocketFolder(name)) return LocationIn(*folder, name);
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime && runtime[0] == '/' && PrivateFolderFault(runtime).empty())
    return LocationIn(runtime, name);
  const std::string own = TemporaryFolder() + "/tavrel-" + std::to_string(::geteuid());
  struct stat st {};
  if (::lstat(own.c_str(), &st) != 0 || PrivateFolderFault(own).empty()) return LocationIn(own, name);
  return LocationIn(FreshFolder::Path(), name);
}

std::unique_ptr<SharedMemory> OpenSharedMemory(const std::string& name, std::size_t size) {
  if (const std::optional<std::string> display = XDisplayOfBlock(name)) {
    // The display's block is found through the display; a file in the standing private folder only
    // lets a launch without a display find it.
    const std::optional<std::string> folder = StandingFolder();
    return x11::OpenDisplayBlock(*display, size, folder ? LocationIn(*folder, name).path : std::string());
  }
  return std::make_unique<PosixSharedMemory>(name, size);
}

std::vector<std::string> ListSharedMemory(const std::string& prefix) {
  const std::string start = Component(prefix);
  std::vector<std::string> names;
  // Only a folder that stands ready can hold blocks of other processes.
  const std::optional<std::string> folder = StandingFolder();
  if (!folder) return names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    const bool claim = name.size() >= std::strlen(kClaimSuffix) &&
                       name.compare(name.size() - std::strlen(kClaimSuffix), std::string::npos, kClaimSuffix) == 0;
    if (name.rfind(start, 0) == 0 && !claim) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace tavrel::platform
