// Child program for the launcher tests: writes its arguments (after argv[0]), each ended by a NUL byte,
// to the file named by ARGV_RECORDER_OUT, so the test sees exactly what arrived.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const char* out = std::getenv("ARGV_RECORDER_OUT");
  if (out == nullptr) return 2;
  std::FILE* f = std::fopen(out, "wb");
  if (f == nullptr) return 3;
  for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
  return std::fclose(f) == 0 ? 0 : 4;
}
