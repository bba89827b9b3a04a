#pragma once
// The backend's waits that a stop request cuts short: a termination signal ends them at once, the
// polled request (platform/stop_signals.h) within a second.
#include <cstdint>

namespace tavrel::platform {

enum class WaitEnd { kReady, kStopped, kTimedOut };

inline constexpr std::int64_t kNoTimeLimit = -1;

// Waits until fd is readable or hung up (fd -1: no descriptor, only the pause), a stop is requested,
// or milliseconds have passed (kNoTimeLimit: no limit). A stop requested before the call ends it at once.
WaitEnd WaitUnlessStopped(int fd, std::int64_t milliseconds);

}  // namespace tavrel::platform
