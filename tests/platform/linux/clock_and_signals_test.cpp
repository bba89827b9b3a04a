#include <gtest/gtest.h>
#include <signal.h>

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

}  // namespace
}  // namespace tavrel::platform
