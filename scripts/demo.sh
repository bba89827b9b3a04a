#!/usr/bin/env bash
# A short demonstration for machines without a display: a private Xvfb with openbox and a window
# titled "Editor". Prints the window's title before Tavrel starts, while it runs, and after a second
# launch has stopped it. Uses a made-up power supply unless the machine has a battery of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
tavrel=${TAVREL:-$PWD/build/tavrel}
scripts/install-deps.sh demo
. scripts/demo-desktop.sh
start_demo_desktop 1024x768

if grep -qsx Battery /sys/class/power_supply/*/type; then
  echo "Power: this machine's own supplies"
else
  make_power_supply
  echo "Power: a made-up supply (mains online, battery charging at 87%)"
fi

xmessage -title Editor "A window for the demonstration" >/dev/null 2>&1 &
pids+=($!)
window=$(xdotool search --sync --name '^Editor$' | head -n1)
xdotool windowactivate --sync "$window" 2>/dev/null || true
title() { xprop -id "$window" WM_NAME | sed -n 's/^WM_NAME([^)]*) = "\(.*\)"$/\1/p'; }

echo "Display $DISPLAY, window $window"
echo "Before:  $(title)"
"$tavrel" "$@" &
running=$!
pids+=("$running")
sleep 2
echo "Running: $(title)"
second=0
"$tavrel" || second=$?
echo "Second launch ended with exit code $second"
status=0
wait "$running" || status=$?
echo "Tavrel ended with exit code $status"
echo "After:   $(title)"
