#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests, the X11 backend and the
# end-to-end scenarios under AddressSanitizer and UndefinedBehaviorSanitizer, the lint, a short fuzzing
# run, then the whole suite (end-to-end scenarios included; each starts its own private Xvfb and never
# touches the caller's display), the Debian package, and last the Windows builds under Wine.
set -euo pipefail
cd "$(dirname "$0")"
# What the tests of build/ and build-asan/ need; each later stage's script installs its own.
scripts/install-deps.sh build tests sway editors bench
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK

# Every option the stages below rely on is named, so a folder configured by ./run.sh (tests off) is turned back.
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_TESTS=ON -DTAVREL_BENCH=ON -DTAVREL_SANITIZE=OFF
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTAVREL_SANITIZE=ON -DTAVREL_TESTS=ON -DTAVREL_BENCH=OFF

echo "== unit tests, the X11 backend and the end-to-end scenarios under ASan/UBSan"
# The GTK dialog companion's system libraries keep caches until exit; scripts/lsan-suppressions.txt names them.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt \
  ctest --test-dir build-asan -L 'unit|e2e' --no-tests=error --output-on-failure -j"$(nproc)"

echo "== lint"
scripts/lint.sh build

echo "== short fuzzing run"
scripts/fuzz.sh 20

echo "== all tests"
ctest --test-dir build --no-tests=error --output-on-failure -j"$(nproc)"

echo "== Debian package"
deb=$(scripts/package.sh)
tests/package/check_package.sh "$deb"

# The same program for Windows, 32- and 64-bit, tested under Wine; WINDOWS=0 ./test.sh leaves it out.
if [[ ${WINDOWS:-1} != 0 ]]; then
  echo "== Windows: cross-build and tests under Wine"
  scripts/build-windows.sh
  scripts/test-windows.sh
fi
