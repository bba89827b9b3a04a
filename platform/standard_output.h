#pragma once
// The program's standard output as a status bar reads it: bytes written whole, and an answer when the
// reader has gone.
#include <string_view>

namespace tavrel::platform {

// Writes every byte of bytes, waiting as long as the reader lags. False when the reader has gone (a
// closed pipe) or writing failed; the process is never ended by it (no SIGPIPE). May be called from any
// one thread.
bool WriteStandardOutput(std::string_view bytes);

}  // namespace tavrel::platform
