#pragma once
// A named block of memory shared by every process of the same user that opens it, and the block's
// claim: the one process that owns the block's place, decided in one atomic step. A block whose bytes
// are kept elsewhere than in shared memory (on X11, by the display itself) is brought in by Load and
// sent by Store; for a block in shared memory both do nothing.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tavrel::platform {

class SharedMemory {
 public:
  virtual ~SharedMemory() = default;
  virtual std::byte* Data() = 0;
  virtual std::size_t Size() const = 0;

  // Takes the block's claim for this process unless another process holds it; true when this process
  // holds it now. It is held until this object goes or the process ends, however it ends.
  virtual bool TryClaim() = 0;
  // True when another process holds the claim now.
  virtual bool ClaimedElsewhere() = 0;
  // Asks the process that holds the claim to look at the block at once; false when there is none or
  // it cannot be woken (then it looks on its own at its next cycle).
  virtual bool WakeClaimHolder() = 0;

  // Takes in what other processes wrote since the last look; Data() shows it afterwards.
  virtual void Load() {}
  // Sends the bytes this process changed in Data() to where other processes see them.
  virtual void Store() {}
};

// Opens the block, creating it zero-filled when no process has it open.
// Throws EFCreateError when it can be neither created nor opened.
std::unique_ptr<SharedMemory> OpenSharedMemory(const std::string& name, std::size_t size);

// The names of the blocks of this user that exist now and begin with prefix, in no particular order.
// Windows cannot list the named objects of a session: it reports the block named prefix itself when
// one exists.
std::vector<std::string> ListSharedMemory(const std::string& prefix);

}  // namespace tavrel::platform
