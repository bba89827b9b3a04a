#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/linux/posix_clock.h"
#include "platform/stop_signals.h"

namespace tavrel::platform {
namespace {

TEST(PosixClock, SleepLastsAtLeastItsLengthAndTheTickFollows) {
  PosixClock clock;
  const std::uint32_t before = clock.TickCount();
  clock.Sleep(0);
  clock.Sleep(60);
  // Unsigned difference: right across a wrap of the 32-bit counter as well.
  EXPECT_GE(static_cast<std::uint32_t>(clock.TickCount() - before), 60u);
}

TEST(StopSignals, EachTerminationSignalBecomesAStopRequest) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          InstallStopSignalHandlers();
          if (StopSignalReceived()) std::_Exit(2);
          ::raise(signal_number);
          std::_Exit(StopSignalReceived() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "")
        << "signal " << signal_number;
  }
}

// A pause far longer than any test may take: it can only end by being cut short.
constexpr std::uint32_t kLongPause = 600'000;

TEST(StopAwarePause, ASignalDuringThePauseCutsItShort) {
  EXPECT_EXIT(
      {
        InstallStopSignalHandlers();
        std::thread raiser([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          ::kill(::getpid(), SIGTERM);
        });
        PosixClock clock;
        const bool full = clock.PauseUnlessStopped(kLongPause);
        raiser.join();
        std::_Exit(!full && StopRequested() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(StopAwarePause, ThePolledRequestCutsItShortAndAPauseWithoutStopRunsInFull) {
  EXPECT_EXIT(
      {
        PosixClock clock;
        if (!clock.PauseUnlessStopped(20)) std::_Exit(2);
        static std::atomic<int> asked{0};
        // Set on the third question: the pause asks again while it waits.
        SetPolledStopRequest([] { return ++asked >= 3; });
        const bool full = clock.PauseUnlessStopped(kLongPause);
        std::_Exit(!full && !StopSignalReceived() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tavrel::platform
