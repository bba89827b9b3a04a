#!/usr/bin/env bash
# Cross-builds Tavrel for Windows with Debian's mingw-w64: 32-bit into build-win32/, 64-bit into
# build-win64/, each ending with its ZIP (tavrel-VERSION-win32.zip, tavrel-VERSION-win64.zip) and its
# installer, made by NSIS (tavrel-VERSION-win32-setup.exe, tavrel-VERSION-win64-setup.exe).
# Installs the compilers, NSIS, Wine, Xvfb, a window manager, GoogleTest's sources and the PE reader the
# tests use when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix nsis wine64 xvfb xauth openbox googletest
          python3-pefile cmake ninja-build ccache)
scripts/install-deps.sh "${packages[@]}"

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
