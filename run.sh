#!/usr/bin/env bash
# Installs what is missing, builds, and runs Tavrel with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_TESTS=OFF -DTAVREL_BENCH=OFF
exec ./build/tavrel "$@"
