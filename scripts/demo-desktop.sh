# shellcheck shell=bash
# Sourced by the scripts that show Tavrel on a display of their own (demo.sh, screenshot.sh).
# Gives them a scratch folder $work, a list $pids of the processes they start (ended, last first, when
# the script exits, then the desktop), a private Xvfb with openbox (start_demo_desktop WIDTHxHEIGHT), and a
# made-up power supply, mains online and the battery charging at 87% (make_power_supply).
# shellcheck source=scripts/private-desktop.sh
. "${BASH_SOURCE[0]%/*}/private-desktop.sh"

work=$(mktemp -d)
pids=()
cleanup() {
  # The last started goes first, so that Tavrel ends before its display does.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  ((${#pids[@]} == 0)) || wait "${pids[@]}" 2>/dev/null || true
  private_desktop_stop
  rm -rf "$work"
}
trap cleanup EXIT

start_demo_desktop() {
  export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  private_desktop_start --window-manager --screen "$1x24"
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
