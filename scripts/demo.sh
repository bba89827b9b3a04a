#!/usr/bin/env bash
# A short demonstration for machines without a display: a private Xvfb with openbox and a window
# titled "Editor". Prints the window's title before Tavrel starts, while it runs, and after a second
# launch has stopped it. Uses a made-up power supply unless the machine has a battery of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
tavrel=${TAVREL:-$PWD/build/tavrel}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done

if grep -qsx Battery /sys/class/power_supply/*/type; then
  echo "Power: this machine's own supplies"
else
  export TAVREL_POWER_SUPPLY_DIR=$work/power
  mkdir -p "$TAVREL_POWER_SUPPLY_DIR/AC" "$TAVREL_POWER_SUPPLY_DIR/BAT0"
  printf 'Mains\n' >"$TAVREL_POWER_SUPPLY_DIR/AC/type"
  printf '1\n' >"$TAVREL_POWER_SUPPLY_DIR/AC/online"
  printf 'Battery\n' >"$TAVREL_POWER_SUPPLY_DIR/BAT0/type"
  printf 'Charging\n' >"$TAVREL_POWER_SUPPLY_DIR/BAT0/status"
  printf '87\n' >"$TAVREL_POWER_SUPPLY_DIR/BAT0/capacity"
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
