#pragma once
// The descriptors that wake the backend's polls: one for the termination signals, one for the signal
// with which a later launch asks the running copy to look at the shared block, and the connection of
// the display's claim, where a later launch writes to the block of an X display.
#include <csignal>

namespace tavrel::platform {

// The read end of the stop signals' pipe; -1 before InstallStopSignalHandlers. It stays readable once
// a signal has arrived.
int StopSignalFd();

// The signal a stopping launch sends the copy that holds the block's claim. It asks only for a look:
// the block's stop request decides, so a stray one does nothing.
inline constexpr int kLookSignal = SIGUSR1;
// Readable while a look signal is pending; -1 before InstallStopSignalHandlers.
int LookSignalFd();
// Empties LookSignalFd; the caller then asks StopRequested().
void TakeLookSignals();

// The connection of the display's claim this process holds; -1 when none. Readable when a later launch
// may have written to the block: the waits then ask StopRequested(), which takes in what came.
int ClaimFd();
void SetClaimFd(int fd);
// A wait notes that ClaimFd is readable; the block's next look takes the note and reads the connection.
void NoteClaimReadable();
bool TakeClaimReadable();
// Counts from now on as a termination signal, waking the waits as one does (a claim that was lost).
void StopAsSignalled();

}  // namespace tavrel::platform
