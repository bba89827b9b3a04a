// The yardstick of the idle benchmarks run from scripts: a process that only sleeps 100 ms at a time, as
// a plain polling loop would.
#include <time.h>

int main() {
  for (;;) {
    timespec pause{0, 100'000'000};
    ::nanosleep(&pause, nullptr);
  }
}
