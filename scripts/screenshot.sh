#!/usr/bin/env bash
# Makes docs/screenshot.png: a real title bar carrying Tavrel's text. A private Xvfb with openbox
# (which draws title bars), one client window, the tavrel of build/ with a made-up power supply (mains
# online, battery charging at 87%), its GTK dialog companion as the client window, and ImageMagick's
# import, which captures the window with its frame.
# Usage: screenshot.sh [OUTPUT.png]   (build first: scripts/build.sh build)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
tavrel=${TAVREL:-$PWD/build/tavrel}
client=$(dirname "$tavrel")/tavrel-dialog
for program in "$tavrel" "$client"; do
  [[ -x $program ]] || { echo "screenshot.sh: $program is missing; build first" >&2; exit 1; }
done
scripts/install-deps.sh screenshot

. scripts/demo-desktop.sh
start_demo_desktop 800x400
unset LANGUAGE LC_ALL LC_MESSAGES LANG
make_power_supply

"$client" message --title=Editor --flags=0x40 \
  "Tavrel puts the power state at the end of the title of the window in front." >/dev/null 2>&1 &
pids+=($!)
window=$(xdotool search --sync --name '^Editor$' | head -n1)
xdotool windowactivate --sync "$window" 2>/dev/null || true
title() { xdotool getwindowname "$window"; }

"$tavrel" &
tavrel_pid=$!
pids+=("$tavrel_pid")
expected="Editor  - AC 87% Charging"
for _ in $(seq 100); do [[ $(title) == "$expected" ]] && break; sleep 0.1; done
[[ $(title) == "$expected" ]] || { echo "screenshot.sh: the title is '$(title)', not '$expected'" >&2; exit 1; }
sleep 0.5  # let openbox redraw the title bar
import -window "$window" -frame "$work/shot.png"
mkdir -p "$(dirname "$out")"
convert "$work/shot.png" -strip "$out"
"$tavrel" --stop
wait "$tavrel_pid"
echo "$out: $(identify -format '%wx%h' "$out"), title \"$expected\""
