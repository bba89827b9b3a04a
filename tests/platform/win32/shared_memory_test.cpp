// The named block between real processes: shared while open, gone once every user has closed it, and
// a clear error when the name is taken by another kind of object.
#include "platform/shared_memory.h"

#include <gtest/gtest.h>

#include "instance/mem.h"
#include "platform/errors.h"
#include "tests/platform/win32/win32_test_support.h"

namespace tavrel::platform {
namespace {

using testing::ChildProcess;

std::string UniqueName(const char* what) {
  return std::string("Tavrel test ") + what + " " + std::to_string(::GetCurrentProcessId());
}

int RunMappingChild(const std::string& name) {
  ChildProcess child(testing::Quoted(TAVREL_TEST_CHILD) + " mapping \"" + name + "\"");
  EXPECT_TRUE(child.WaitForEnd());
  return static_cast<int>(child.ExitCode());
}

TEST(Win32SharedMemory, SharedByTwoProcessesAndGoneAfterBoth) {
  const std::string name = UniqueName("block");
  {
    auto block = OpenSharedMemory(name, 2);
    ASSERT_EQ(block->Size(), 2u);
    EXPECT_EQ(block->Data()[0], std::byte{0});
    EXPECT_EQ(block->Data()[1], std::byte{0});
    block->Data()[1] = std::byte{1};
    // The child sees our byte and writes its own, which we see.
    EXPECT_EQ(RunMappingChild(name), 0 * 256 + 1);
    EXPECT_EQ(block->Data()[0], std::byte{42});
    // A second user that is still open keeps it alive for a third.
    auto second = OpenSharedMemory(name, 2);
    block.reset();
    EXPECT_EQ(RunMappingChild(name), 42 * 256 + 1);
  }
  // Every user has closed it: a new one is zero-filled.
  EXPECT_EQ(RunMappingChild(name), 0);
}

// The claim is the mapping's creation: the creator holds it while it keeps the block open, and anyone
// who opened it later learns so; nothing can be woken, the holder looks at its next cycle.
TEST(Win32SharedMemory, TheCreatorHoldsTheClaim) {
  const std::string name = UniqueName("claim");
  auto first = OpenSharedMemory(name, 2);
  auto second = OpenSharedMemory(name, 2);
  EXPECT_TRUE(first->TryClaim());
  EXPECT_FALSE(first->ClaimedElsewhere());
  EXPECT_FALSE(second->TryClaim());
  EXPECT_TRUE(second->ClaimedElsewhere());
  EXPECT_FALSE(second->WakeClaimHolder());
  first.reset();
  second.reset();
  // Gone with its users: the next opener creates it afresh and holds the claim.
  auto next = OpenSharedMemory(name, 2);
  EXPECT_TRUE(next->TryClaim());
}

TEST(Win32SharedMemory, NameTakenByAnotherObjectIsAClearError) {
  const std::string name = UniqueName("event");
  HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(event, nullptr);
  try {
    OpenSharedMemory(name, 2);
    ADD_FAILURE() << "no error for a name taken by an event";
  } catch (const EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find("CreateFileMappingA"), std::string::npos) << e.what();
  }
  // Through the program's flag unit: the message names the block.
  try {
    mem::SharedBlockHolder holder(name);
    ADD_FAILURE() << "no error from the flag unit";
  } catch (const EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find("共有メモリ[" + name + "]を開けません"), std::string::npos) << e.what();
  }
  EXPECT_EQ(RunMappingChild(name), 1000);
  ::CloseHandle(event);
}

TEST(Win32SharedMemory, FlagUnitOverTheRealBlock) {
  const std::string name = UniqueName("flags");
  mem::SharedBlockHolder holder(name);
  EXPECT_FALSE(mem::IsRunning());
  EXPECT_FALSE(mem::IsStopRequested());
  mem::SetRunning(true);
  // A later launch sees the running flag (byte 1) and writes byte 0.
  EXPECT_EQ(RunMappingChild(name), 1);
  EXPECT_TRUE(mem::IsStopRequested());
}

}  // namespace
}  // namespace tavrel::platform
