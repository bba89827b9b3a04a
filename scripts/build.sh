#!/usr/bin/env bash
# Configures and builds one flavour into the given folder: build.sh DIR [cmake options...]. Installs the
# packages of the build stage (scripts/packages.txt) first.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
scripts/install-deps.sh build
launcher=()
# A compiler cache, where the machine has one, makes rebuilding a second folder cheap.
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
