#include "instance/mem.h"

#include <cstdint>
#include <stdexcept>

namespace tavrel::mem {

namespace {

std::unique_ptr<TShareStream> g_shared_block;

constexpr std::int32_t kStopRequestByte = 0;
constexpr std::int32_t kRunningByte = 1;

bool ReadFlag(std::int32_t index) {
  std::uint8_t value = 0;
  SharedBlock().Seek(index, 0);
  SharedBlock().Read(&value, 1);
  return value != 0;
}

void WriteFlag(std::int32_t index, bool flag) {
  std::uint8_t value = flag ? 1 : 0;
  SharedBlock().Seek(index, 0);
  SharedBlock().Write(&value, 1);
}

}  // namespace

SharedBlockHolder::SharedBlockHolder(const std::string& name) {
  if (g_shared_block) throw std::logic_error("the shared block is open already");
  g_shared_block = std::make_unique<TShareStream>(name, kBlockSize);
}

SharedBlockHolder::~SharedBlockHolder() { g_shared_block.reset(); }

TShareStream& SharedBlock() {
  if (!g_shared_block) throw std::logic_error("the shared block is not open");
  return *g_shared_block;
}

bool IsRunning() { return ReadFlag(kRunningByte); }
bool IsStopRequested() { return ReadFlag(kStopRequestByte); }
void SetRunning(bool value) { WriteFlag(kRunningByte, value); }
void SetStopRequest(bool value) { WriteFlag(kStopRequestByte, value); }

}  // namespace tavrel::mem
