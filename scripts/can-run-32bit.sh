#!/usr/bin/env bash
# Exit 0 when this machine's kernel starts 32-bit x86 programs, 1 when it cannot ("Exec format error"), so
# that no 32-bit Wine can run here. Tries the smallest program there is: an i386 ELF that only calls exit(0).
set -euo pipefail
probe=$(mktemp /tmp/tavrel-probe32-XXXXXX)
trap 'rm -f "$probe"' EXIT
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
"$probe" 2>/dev/null || exit 1
