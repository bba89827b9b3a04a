#!/usr/bin/env bash
# Installs what is missing, builds, and runs Tavrel with the given arguments. Without a display it
# shows a short demonstration on a private X display instead (scripts/demo.sh).
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_TESTS=OFF -DTAVREL_BENCH=OFF
if [[ -n ${DISPLAY:-} ]]; then
  exec ./build/tavrel "$@"
fi
exec scripts/demo.sh "$@"
