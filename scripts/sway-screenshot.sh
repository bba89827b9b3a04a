#!/usr/bin/env bash
# Makes docs/screenshot-sway.png: sway's title bars, the focused one carrying Tavrel's text. A headless
# sway (as a throwaway user when run as root: sway refuses root) with a foot window (native Wayland) and an
# xterm (XWayland) side by side, the tavrel of build/ with a made-up power supply (mains online, battery
# charging at 87%), and grim, cut to the top of the screen. The sway helpers are those of the sway tests.
# Usage: sway-screenshot.sh [OUTPUT.png]   (build first: scripts/build.sh build)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot-sway.png}
tavrel=${TAVREL:-$PWD/build/tavrel}
[[ -x $tavrel ]] || { echo "sway-screenshot.sh: $tavrel is missing; build first" >&2; exit 1; }
scripts/install-deps.sh sway-screenshot
mkdir -p "$(dirname "$out")"
python3 - "$tavrel" "$(realpath "$(dirname "$out")")/$(basename "$out")" <<'PY'
import os, shutil, signal, subprocess, sys, tempfile
sys.path.insert(0, "tests/e2e/sway")
import sway_e2e as sway

tavrel, out = sys.argv[1], sys.argv[2]
user = sway.ThrowawayUser()
home = tempfile.mkdtemp(prefix="tavrel-sway-shot-")
os.chmod(home, 0o755)
user.own(home)
desktop = sway.HeadlessSway(user, home, own_colours=True)
proc = None
try:
    foot = sway.Client(desktop, "foot", "Editor")
    xterm = sway.Client(desktop, "xterm", "xterm (XWayland)")
    foot.focus()
    plain = desktop.bar(foot.id)
    proc = subprocess.Popen(user.command([tavrel]), env=sway.tavrel_env(desktop, home), stdin=subprocess.DEVNULL)
    sway.wait_for(lambda: desktop.bar(foot.id) != plain, what="the text in the bar")
    shot = os.path.join(home, "shot.png")
    subprocess.run(user.command(["grim", "-g", "0,0 1280x120", shot]), env=desktop.env, check=True)
    subprocess.run(["convert", shot, "-strip", out], check=True)
    proc.send_signal(signal.SIGTERM)
    proc.wait(timeout=30)
    foot.close()
    xterm.close()
finally:
    if proc and proc.poll() is None:
        proc.kill()
    desktop.close()
    user.close()
    shutil.rmtree(home, ignore_errors=True)
print(out)
PY
echo "$out: $(identify -format '%wx%h' "$out")"
