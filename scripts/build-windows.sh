#!/usr/bin/env bash
# Cross-builds Tavrel for Windows with Debian's mingw-w64: 32-bit into build-win32/, 64-bit into
# build-win64/, each ending with its ZIP (tavrel-VERSION-win32.zip, tavrel-VERSION-win64.zip) and its
# installer, made by NSIS (tavrel-VERSION-win32-setup.exe, tavrel-VERSION-win64-setup.exe).
# Installs what it needs first (the windows stage of scripts/packages.txt), and where this machine runs 32-bit
# programs also the 32-bit Wine, before build-win32/ is configured: its tests then run under it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh windows
if scripts/can-run-32bit.sh; then
  scripts/install-deps.sh windows-32
else
  echo "== this machine cannot start a 32-bit program: build-win32/ is built, its tests cannot run here"
fi

jobs=$(nproc)
((jobs > 2)) && jobs=2
for flavour in i686:build-win32 x86_64:build-win64; do
  arch=${flavour%%:*}
  dir=${flavour#*:}
  echo "== $dir ($arch)"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw-$arch.cmake" \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && cpack -G ZIP >/dev/null)
  ls "$dir"/tavrel-*.zip "$dir"/tavrel-*-setup.exe
done
