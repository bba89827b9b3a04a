#!/usr/bin/env bash
# Makes docs/screenshot-statusbar.png: swaybar showing `tavrel --print` as its status line (the bar of 24 pixels at the bottom). A headless sway
# (as a throwaway user when run as root: sway refuses root) whose bar runs the tavrel of build/ with a
# made-up power supply (mains online, battery charging at 87%), and grim, cut to the bar at the bottom of
# the screen. The sway helpers are those of the sway tests.
# Usage: statusbar-screenshot.sh [OUTPUT.png]   (build first: scripts/build.sh build)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot-statusbar.png}
tavrel=${TAVREL:-$PWD/build/tavrel}
[[ -x $tavrel ]] || { echo "statusbar-screenshot.sh: $tavrel is missing; build first" >&2; exit 1; }
scripts/install-deps.sh sway-screenshot
mkdir -p "$(dirname "$out")"
python3 - "$tavrel" "$(realpath "$(dirname "$out")")/$(basename "$out")" <<'PY'
import json, os, shlex, shutil, subprocess, sys, tempfile, time
sys.path.insert(0, "tests/e2e/sway")
import sway_e2e as sway

tavrel, out = sys.argv[1], sys.argv[2]
user = sway.ThrowawayUser()
home = tempfile.mkdtemp(prefix="tavrel-bar-shot-")
os.chmod(home, 0o755)
user.own(home)
power = os.path.join(home, "power")
for name, files in (("AC", {"type": "Mains", "online": 1}),
                    ("BAT0", {"type": "Battery", "status": "Charging", "capacity": 87})):
    os.makedirs(os.path.join(power, name), exist_ok=True)
    for file, value in files.items():
        with open(os.path.join(power, name, file), "w") as f:
            f.write("%s\n" % value)
# The bar's status line is the program's output, one line a change.
sway.SWAY_CONFIG += "bar {{\n  position bottom\n  status_command env TAVREL_POWER_SUPPLY_DIR=%s %s --print\n}}\n" % (
    shlex.quote(power), shlex.quote(tavrel))
desktop = sway.HeadlessSway(user, home, own_colours=True)
try:
    foot = sway.Client(desktop, "foot", "Editor")
    foot.focus()
    time.sleep(2)
    shot = os.path.join(home, "shot.png")
    subprocess.run(user.command(["grim", shot]), env=desktop.env, check=True)
    subprocess.run(["convert", shot, "-gravity", "South", "-crop", "1280x24+0+0", "+repage", "-strip", out],
                   check=True)
    foot.close()
finally:
    desktop.close()
    user.close()
    shutil.rmtree(home, ignore_errors=True)
print(out)
PY
echo "$out: $(identify -format '%wx%h' "$out")"
