#pragma once
// The messages queued for the calling thread: the WinEvent hooks' callbacks and this thread's windows
// run while they are dispatched.

namespace tavrel::platform {

// Dispatches everything queued now. A WM_QUIT ends the program, as it ends the message loop of any
// Windows program: it becomes a stop request (the text comes out of the title, the program ends with 0)
// and is not posted again, so that the rest of the queue is still served and no later modal loop (a
// script's dialog) is ended by it.
void DispatchThreadMessages();

}  // namespace tavrel::platform
