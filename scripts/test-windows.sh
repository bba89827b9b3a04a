#!/usr/bin/env bash
# Runs the Windows builds' tests under Wine: one private prefix in a temporary folder, one private Xvfb
# with openbox (the foreground tests need a window manager), one wineserver kept alive for all of it.
# The 64-bit tests always run; the 32-bit ones only where this machine can start a 32-bit program.
# Build first with scripts/build-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

wine64=/usr/lib/wine/wine64
[[ -x $wine64 ]] || wine64=$(command -v wine64)
wineserver=/usr/lib/wine/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver)

work=$(mktemp -d /tmp/tavrel-wine-XXXXXX)
xvfb_pid=""
wm_pid=""
cleanup() {
  WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null || true
  [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
display=""
for n in $(seq 90 140); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=:$n; break; fi
done
[[ -n $display ]] || { echo "no free X display number"; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
export DISPLAY=$display
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset WAYLAND_DISPLAY
echo "== preparing the Wine prefix"
"$wine64" wineboot -i >"$work/wineboot.log" 2>&1
"$wineserver" -p
"$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1

status=0
echo "== 64-bit Windows tests (build-win64, under wine64)"
ctest --test-dir "$root/build-win64" --output-on-failure -j1 || status=1

# 32-bit Windows programs need a 32-bit Wine, and that needs a kernel that runs 32-bit programs: try
# the smallest one there is (an i386 ELF that only calls exit(0)).
probe=$work/probe32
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
  ctest --test-dir "$root/build-win32" --output-on-failure -j1 || status=1
elif [[ $can32 == yes ]]; then
  echo "== 32-bit Windows tests skipped: this machine runs 32-bit programs, but no 32-bit Wine is installed (package wine32)"
else
  echo "== 32-bit Windows tests skipped: this machine cannot start a 32-bit program, so no 32-bit Wine can run here"
fi
exit $status
