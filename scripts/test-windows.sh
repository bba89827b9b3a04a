#!/usr/bin/env bash
# Runs the Windows builds' tests under Wine: one private prefix in a temporary folder, one private Xvfb
# with openbox (the foreground tests need a window manager), one wineserver kept alive for all of it.
# The 64-bit tests always run; the 32-bit ones only where this machine can start a 32-bit program.
# Build first with scripts/build-windows.sh. Arguments go to ctest (for example -R korvo).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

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

# 32-bit Windows programs need a 32-bit Wine, and that needs a kernel that runs 32-bit programs: try
# the smallest one there is (an i386 ELF that only calls exit(0)).
probe=$WINE_SESSION_DIR/probe32
python3 - "$probe" <<'PY'
import struct, sys
base = 0x08048000
code = bytes([0xB8, 1, 0, 0, 0, 0x31, 0xDB, 0xCD, 0x80])  # mov eax,1; xor ebx,ebx; int 0x80
size = 52 + 32 + len(code)
header = b"\x7fELF" + bytes([1, 1, 1, 0]) + bytes(8)
header += struct.pack("<HHIIIIIHHHHHH", 2, 3, 1, base + 84, 52, 0, 0, 52, 32, 1, 0, 0, 0)
program = struct.pack("<IIIIIIII", 1, 0, base, base, size, size, 5, 0x1000)
with open(sys.argv[1], "wb") as f:
    f.write(header + program + code)
PY
chmod +x "$probe"
if "$probe" 2>/dev/null; then can32=yes; else can32=no; fi
if [[ $can32 == yes && -x /usr/lib/wine/wine ]]; then
  echo "== 32-bit Windows tests (build-win32, under wine)"
  ctest --test-dir "$root/build-win32" --no-tests=error --output-on-failure -j2 "$@" || status=1
elif [[ $can32 == yes ]]; then
  echo "== 32-bit Windows tests skipped: this machine runs 32-bit programs, but no 32-bit Wine is installed (package wine32)"
else
  echo "== 32-bit Windows tests skipped: this machine cannot start a 32-bit program, so no 32-bit Wine can run here"
fi
exit $status
