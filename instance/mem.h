#pragma once
// The program's shared 2-byte block: byte 0 the stop request, byte 1 the running flag.
#include <memory>
#include <string>

#include "instance/share_stream.h"

namespace tavrel::mem {

inline constexpr char kBlockName[] = "Zuvozur Useing Memory Area";
inline constexpr std::int32_t kBlockSize = 2;

// Holds SharedBlock for as long as it lives; one per process, made before the caption overlay and
// released after it. Throws EFCreateError when the block cannot be opened.
class Unit {
 public:
  explicit Unit(const std::string& name = kBlockName);
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  ~Unit();
};

// The stream over the block; only while a Unit lives.
TShareStream& SharedBlock();

bool IsRunning();
bool IsStopRequested();
void SetRunning(bool value);
void SetStopRequest(bool value);

}  // namespace tavrel::mem
