/*
 * Reads and writes a fixed-size shared-memory block through a movable position, and passes claim,
 * wake, load and store on to the platform block. The constructor opens the block and keeps its
 * byte pointer. Read and Write copy through that pointer, bounded by Available, and advance the
 * position. Claim calls go through AskClaim, so their failures name the block as the constructor's
 * do. Callers Seek before each transfer, Load before reading and Store after writing.
 */
#include "instance/share_stream.h"

#include <algorithm>
#include <cstring>

#include "messages/messages.h"
#include "platform/errors.h"

namespace tavrel {

TShareStream::TShareStream(const std::string& name, std::int32_t size) {
  using messages::FormatText;
  using messages::MessageId;
  // A zero or negative size is refused before anything is opened, worded as an open failure with
  // the size as its detail.
  if (size <= 0) {
    const std::string detail = FormatText(MessageId::SharedMemorySize, {std::to_string(size)});
    throw platform::EFCreateError(MessageId::SharedMemoryOpen, {name, detail});
  }
  try {
    FHandle = platform::OpenSharedMemory(name, static_cast<std::size_t>(size));
  } catch (const platform::EFCreateError& e) {
    throw platform::EFCreateError(MessageId::SharedMemoryOpen, {name, e.what()});
  }
  FName = name;
  FMemory = FHandle->Data();
  FSize = size;
  FPosition = 0;
}

// The member pointer lets all three claim operations share this one rewording of failures.
bool TShareStream::AskClaim(bool (platform::SharedMemory::*operation)()) {
  try {
    return (FHandle.get()->*operation)();
  } catch (const platform::EFCreateError& e) {
    throw platform::EFCreateError(messages::MessageId::SharedMemoryOpen, {FName, e.what()});
  }
}

bool TShareStream::TryClaim() { return AskClaim(&platform::SharedMemory::TryClaim); }
bool TShareStream::ClaimedElsewhere() { return AskClaim(&platform::SharedMemory::ClaimedElsewhere); }
bool TShareStream::WakeClaimHolder() { return AskClaim(&platform::SharedMemory::WakeClaimHolder); }
void TShareStream::Load() { FHandle->Load(); }
void TShareStream::Store() { FHandle->Store(); }

std::int32_t TShareStream::Available(std::int32_t count) const {
  // A negative position or count transfers nothing. With FSize 2, FPosition 1 and count 5, avail
  // is 1, so one byte moves; at FPosition 3, avail is -1, so none does.
  if (FPosition < 0 || count < 0) return 0;
  std::int64_t avail = static_cast<std::int64_t>(FSize) - FPosition;
  if (avail <= 0) return 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(count, avail));
}

std::int32_t TShareStream::Read(void* buffer, std::int32_t count) {
  std::int32_t n = Available(count);
  if (n == 0) return 0;
  std::memcpy(buffer, FMemory + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

std::int32_t TShareStream::Write(const void* buffer, std::int32_t count) {
  std::int32_t n = Available(count);
  if (n == 0) return 0;
  std::memcpy(FMemory + FPosition, buffer, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

std::int32_t TShareStream::Seek(std::int32_t offset, std::uint16_t origin) {
  // Wrapping 32-bit arithmetic: a position that overflows lands somewhere, and Read/Write check it.
  auto wrap = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
  // Origin 0 takes offset as it is; origins 1 and 2 add in 64 bits, then wrap into 32.
  switch (origin) {
    case 0:
      FPosition = offset;
      break;
    case 1:
      FPosition = wrap(static_cast<std::int64_t>(FPosition) + offset);
      break;
    case 2:
      FPosition = wrap(static_cast<std::int64_t>(FSize) + offset);
      break;
    default:
      break;
  }
  return FPosition;
}

}  // namespace tavrel
