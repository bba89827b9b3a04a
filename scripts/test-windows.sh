#!/usr/bin/env bash
# Runs the Windows builds' tests under Wine: one private prefix in a temporary folder, one private Xvfb
# with openbox (the foreground tests need a window manager), one wineserver kept alive for all of it.
# The 64-bit tests always run; the 32-bit ones only where this machine can start a 32-bit program.
# Build first with scripts/build-windows.sh. Arguments go to ctest (for example -R korvo).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh windows

# Without Wine: each program is a PE file of its target, and needs no compiler DLL; the installer beside the
# ZIP is a PE file of the same target (the 32-bit one is checked only this way here).
check_programs() {
  local dir=$1 format=$2 objdump=$3 exe dlls setups
  for exe in tavrel.exe tavrel-eval.exe; do
    [[ -f $dir/$exe ]] || { echo "$dir/$exe is missing"; return 1; }
    "$objdump" -f "$dir/$exe" | grep -q "file format $format" || { echo "$dir/$exe is not $format"; return 1; }
    dlls=$("$objdump" -p "$dir/$exe" | awk '/DLL Name:/ { print $3 }' | sort -u | tr '\n' ' ')
    if grep -qiE "libstdc|libgcc|libwinpthread" <<<"$dlls"; then
      echo "$dir/$exe needs compiler DLLs: $dlls"
      return 1
    fi
    echo "$dir/$exe: $format, imports $dlls"
  done
  setups=("$dir"/tavrel-*-setup.exe)
  [[ -f ${setups[0]} ]] || { echo "$dir has no installer (tavrel-VERSION-ARCH-setup.exe)"; return 1; }
  "$objdump" -f "${setups[0]}" | grep -q "file format $format" || { echo "${setups[0]} is not $format"; return 1; }
  echo "${setups[0]}: $format"
}
echo "== the programs"
check_programs "$root/build-win64" pei-x86-64 x86_64-w64-mingw32-objdump
check_programs "$root/build-win32" pei-i386 i686-w64-mingw32-objdump

source scripts/wine-session.sh
trap wine_session_stop EXIT
echo "== preparing the Wine session"
wine_session_start

status=0
echo "== 64-bit Windows tests (build-win64, under wine64)"
ctest --test-dir "$root/build-win64" --no-tests=error --output-on-failure -j2 "$@" || status=1

# 32-bit Windows programs need a 32-bit Wine, and that needs a kernel that runs 32-bit programs. ctest starts
# them through the Wine that build-win32/ found when it was configured, so it must have found one.
if scripts/can-run-32bit.sh; then
  scripts/install-deps.sh windows-32
  if grep -q '^TAVREL_WINE:FILEPATH=/' "$root/build-win32/CMakeCache.txt"; then
    echo "== 32-bit Windows tests (build-win32, under wine)"
    ctest --test-dir "$root/build-win32" --no-tests=error --output-on-failure -j2 "$@" || status=1
  else
    echo "== build-win32/ was configured without the 32-bit Wine: run scripts/build-windows.sh again"
    status=1
  fi
else
  echo "== 32-bit Windows tests skipped: this machine cannot start a 32-bit program, so no 32-bit Wine can run here"
fi
exit $status
