#pragma once
// The flag block of the copies on one X display, kept by the X server itself, so that every launch
// that reaches the display finds it, whatever its environment.
//
// The claim is a selection named for the program and the screen ("_TAVREL_S0", as window managers own
// "WM_S0"), owned by a small unmapped window of the claiming copy on a connection of its own: the
// server hands a selection to one window at a time, and takes it back when that connection ends. The
// window carries "_TAVREL_CLAIM" (CARDINAL: the user id and the process id), which tells a copy of
// this user from any other owner. Each byte of the block is a property of that window
// ("_TAVREL_BLOCK_BYTE_<n>", 8-bit CARDINAL); a launch writes a byte there, and the change reaches the
// copy as a PropertyNotify on its connection, which the program's waits poll (ClaimFd): no polling.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/shared_memory.h"

namespace tavrel::platform::x11 {

// The block of display_name (as xcb_connect takes it; empty for $DISPLAY). The connection is opened on
// first use: a display that cannot be reached has no copy to ask, and only a claim fails on it
// (PlatformError naming the display). A selection owned by anything but a copy of this user makes
// the claim and every question about it fail with a PlatformError naming the owner.
// marker_path, when not empty, is a file the claiming copy keeps while it holds the claim, so that a
// launch without a display finds the displays of this user's copies; it is removed when the block goes.
std::unique_ptr<SharedMemory> OpenDisplayBlock(const std::string& display_name, std::size_t size,
                                               const std::string& marker_path);

}  // namespace tavrel::platform::x11
