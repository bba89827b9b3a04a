// Linked into console programs whose output must be exact bytes: the C run-time's standard streams
// are switched from text mode (LF written as CR LF) to binary before main runs.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

const bool kBinaryStdio = [] {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

}  // namespace
