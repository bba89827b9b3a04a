#pragma once
// The program's shared 2-byte block: byte 0 the stop request, byte 1 the running flag.
#include <memory>
#include <optional>
#include <string>

#include "instance/share_stream.h"

// mem: the run/stop flags that launches of the program share.
namespace tavrel::mem {

// The name every block's name starts with; alone, it names the block of a launch without a display.
inline constexpr char kBlockName[] = "Zuvozur Useing Memory Area";
inline constexpr std::int32_t kBlockSize = 2;

// The block of the copies on one display (platform::CurrentDisplayIdentity): kBlockName, then "@" and
// the display when it is not empty. Copies on different displays run side by side.
std::string BlockNameFor(const std::optional<std::string>& display);

// Keeps this process's use of the shared flag block (SharedBlock) open for as long as it lives; one per
// process, made before the caption overlay and released after it. Throws EFCreateError when the block
// cannot be opened.
class SharedBlockHolder {
 public:
  explicit SharedBlockHolder(const std::string& name = kBlockName);
  SharedBlockHolder(const SharedBlockHolder&) = delete;
  SharedBlockHolder& operator=(const SharedBlockHolder&) = delete;
  ~SharedBlockHolder();
};

// The stream over the block; only while a SharedBlockHolder lives.
TShareStream& SharedBlock();

bool IsRunning();        // the copy holding the claim has started up (byte 1)
bool IsStopRequested();  // a later launch asked it to stop (byte 0); this decides, a wake only asks to look
void SetRunning(bool value);
void SetStopRequest(bool value);

// The claim of the block: the one step that makes a launch the copy of its display. True when this
// process holds it now (kept until the SharedBlockHolder goes); false when another process holds it,
// a copy that runs or is still starting.
bool ClaimBlock();
// Another process holds the block's claim.
bool IsClaimedElsewhere();
// Asks the copy that holds the claim to stop: sets the stop request, then wakes that copy to look at
// it. False, with nothing set, when no other process holds the claim.
bool RequestStop();

// Asks every copy of this user to stop, whatever its display (the block this process holds aside);
// true when one held its claim. Throws the platform's error for a block that cannot be opened or whose
// claim is held by something else, after asking the others.
bool RequestStopOfEveryCopy();

}  // namespace tavrel::mem
