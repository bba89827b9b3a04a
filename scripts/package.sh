#!/usr/bin/env bash
# Builds the Debian package build/tavrel_VERSION_ARCH.deb (CPack, DEB generator; the dependencies come
# from dpkg-shlibdeps) and prints its name. Options after the first go to the configuration of build/.
set -euo pipefail
cd "$(dirname "$0")/.."
# Standard output carries the package's name only, so that callers can take it as it is.
scripts/install-deps.sh package >&2
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >&2
# The VS Code extension as a .vsix, when vsce can be had; otherwise the package carries its folder only.
cmake --build build --target vscode-extension >&2 ||
  echo "package.sh: no .vsix made; the package carries the VS Code extension's folder only" >&2
(cd build && cpack -G DEB >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
deb=build/tavrel_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { echo "package.sh: $deb was not made" >&2; exit 1; }
echo "$deb"
