#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short fuzzing run, then the whole suite (end-to-end scenarios included;
# each starts its own private Xvfb and never touches the caller's display).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
unset DISPLAY WAYLAND_DISPLAY

scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTAVREL_SANITIZE=ON -DTAVREL_BENCH=OFF

echo "== unit tests under ASan/UBSan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -L unit --output-on-failure -j"$(nproc)"

if [[ -x scripts/fuzz.sh ]]; then
  echo "== short fuzzing run"
  scripts/fuzz.sh 20
fi

echo "== all tests"
ctest --test-dir build --output-on-failure -j"$(nproc)"
