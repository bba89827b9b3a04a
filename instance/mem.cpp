#include "instance/mem.h"

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <vector>

#include "platform/errors.h"
#include "platform/shared_memory.h"

namespace tavrel::mem {

namespace {

std::unique_ptr<TShareStream> g_shared_block;
std::string g_block_name;  // the name g_shared_block was opened under

constexpr std::int32_t kStopRequestByte = 0;
constexpr std::int32_t kRunningByte = 1;

bool ReadFlag(TShareStream& block, std::int32_t index) {
  block.Load();
  std::uint8_t value = 0;
  block.Seek(index, 0);
  block.Read(&value, 1);
  return value != 0;
}

void WriteFlag(TShareStream& block, std::int32_t index, bool flag) {
  std::uint8_t value = flag ? 1 : 0;
  block.Seek(index, 0);
  block.Write(&value, 1);
  block.Store();
}

// A block of this program: kBlockName alone or followed by a display.
bool IsProgramBlock(const std::string& name) {
  const std::string display_prefix = std::string(kBlockName) + "@";
  return name == kBlockName || name.rfind(display_prefix, 0) == 0;
}

// The stop request is written before the wake, so that the holder's look finds it. Where the bytes live
// at the holder's own place (an X display), the write itself wakes it.
bool RequestStopOf(TShareStream& block) {
  if (!block.ClaimedElsewhere()) return false;
  WriteFlag(block, kStopRequestByte, true);
  block.WakeClaimHolder();
  return true;
}

}  // namespace

SharedBlockHolder::SharedBlockHolder(const std::string& name) {
  if (g_shared_block) throw std::logic_error("the shared block is open already");
  g_shared_block = std::make_unique<TShareStream>(name, kBlockSize);
  g_block_name = name;
}

SharedBlockHolder::~SharedBlockHolder() {
  g_shared_block.reset();
  g_block_name.clear();
}

TShareStream& SharedBlock() {
  if (!g_shared_block) throw std::logic_error("the shared block is not open");
  return *g_shared_block;
}

std::string BlockNameFor(const std::optional<std::string>& display) {
  if (!display || display->empty()) return kBlockName;
  return std::string(kBlockName) + "@" + *display;
}

bool IsRunning() { return ReadFlag(SharedBlock(), kRunningByte); }
bool IsStopRequested() { return ReadFlag(SharedBlock(), kStopRequestByte); }
void SetRunning(bool value) { WriteFlag(SharedBlock(), kRunningByte, value); }
void SetStopRequest(bool value) { WriteFlag(SharedBlock(), kStopRequestByte, value); }

bool ClaimBlock() { return SharedBlock().TryClaim(); }
bool IsClaimedElsewhere() { return SharedBlock().ClaimedElsewhere(); }

bool RequestStop() { return RequestStopOf(SharedBlock()); }

bool RequestStopOfEveryCopy() {
  bool any = false;
  std::exception_ptr first_failure;
  for (const std::string& name : platform::ListSharedMemory(kBlockName)) {
    // The block this process holds is asked through SharedBlock(), never opened a second time.
    if (!IsProgramBlock(name) || (g_shared_block && name == g_block_name)) continue;
    try {
      // Held only for this look: a block nobody else holds comes up zero-filled, with no copy to stop.
      TShareStream block(name, kBlockSize);
      if (RequestStopOf(block)) any = true;
    } catch (const platform::PlatformError&) {
      if (!first_failure) first_failure = std::current_exception();
    }
  }
  if (first_failure) std::rethrow_exception(first_failure);
  return any;
}

}  // namespace tavrel::mem
