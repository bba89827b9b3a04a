#pragma once
// TShareStream: a stream over a named block of shared memory. Positions are 32-bit and never clamped:
// a position outside the block makes Read and Write transfer nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/shared_memory.h"

namespace tavrel {

class TShareStream {
 public:
  // Opens the block, creating it zero-filled when no process has it open.
  // Throws platform::EFCreateError "共有メモリ[name]を開けません (detail)".
  TShareStream(const std::string& name, std::int32_t size);

  std::int32_t Read(void* buffer, std::int32_t count);
  std::int32_t Write(const void* buffer, std::int32_t count);
  // origin 0 from the beginning, 1 from the current position, 2 from the end; others change nothing.
  std::int32_t Seek(std::int32_t offset, std::uint16_t origin);

  // The block's claim (platform::SharedMemory): at most one process holds it at a time. A claim file
  // that cannot be used throws platform::EFCreateError as the constructor does.
  bool TryClaim();
  bool ClaimedElsewhere();
  bool WakeClaimHolder();
  // Where the block's bytes are kept elsewhere (platform::SharedMemory): takes in what others wrote,
  // and sends what this process wrote.
  void Load();
  void Store();

  std::int32_t Size() const { return FSize; }
  std::int32_t Position() const { return FPosition; }

 private:
  // Bytes available from FPosition for a transfer of count, or 0.
  std::int32_t Available(std::int32_t count) const;

  // Runs a claim operation, its failure worded as the constructor's.
  bool AskClaim(bool (platform::SharedMemory::*operation)());

  std::string FName;                                // the block's name, for messages
  std::unique_ptr<platform::SharedMemory> FHandle;  // the open block
  std::byte* FMemory = nullptr;                     // the block's bytes in this process
  std::int32_t FSize = 0;                           // the size asked for, in bytes
  std::int32_t FPosition = 0;                       // where the next Read or Write starts
};

}  // namespace tavrel
