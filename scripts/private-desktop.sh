# Sourced by the scripts that show Tavrel on a display of their own (demo.sh, screenshot.sh).
# Gives them a scratch folder $work, a list $pids of the processes they start (ended, last first, when
# the script exits), a private Xvfb with openbox (start_private_desktop WIDTHxHEIGHT), and a made-up
# power supply, mains online and the battery charging at 87% (make_power_supply).

work=$(mktemp -d)
pids=()
cleanup() {
  # The last started goes first, so that Tavrel ends before its display does.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_private_desktop() {
  # Xvfb picks a free display and writes its number to fd 3.
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")"
  export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
  mkdir -m 700 "$XDG_RUNTIME_DIR"

  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
}

make_power_supply() {
  export TAVREL_POWER_SUPPLY_DIR=$work/power
  mkdir -p "$TAVREL_POWER_SUPPLY_DIR/AC" "$TAVREL_POWER_SUPPLY_DIR/BAT0"
  printf 'Mains\n' >"$TAVREL_POWER_SUPPLY_DIR/AC/type"
  printf '1\n' >"$TAVREL_POWER_SUPPLY_DIR/AC/online"
  printf 'Battery\n' >"$TAVREL_POWER_SUPPLY_DIR/BAT0/type"
  printf 'Charging\n' >"$TAVREL_POWER_SUPPLY_DIR/BAT0/status"
  printf '87\n' >"$TAVREL_POWER_SUPPLY_DIR/BAT0/capacity"
}
