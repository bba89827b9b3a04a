# shellcheck shell=bash
# Sourced by the scripts that need a private X desktop (demo-desktop.sh, wine-session.sh): the shell's face
# of tests/support/private_desktop.py, the one starter of private desktops, which the tests use too.
#   private_desktop_start [--window-manager] [--screen WxHxD]
#       starts Xvfb on a free display (with openbox managing windows) and exports DISPLAY once it is ready;
#       fails, with the starter's reason on standard error and nothing left running, when it does not come up
#   private_desktop_stop
#       ends the window manager and the server and waits until they are gone; harmless when none runs
# The starter holds the desktop until its standard input closes, so a script that dies takes it along.

private_desktop_start() {
  coproc PRIVATE_DESKTOP { exec python3 "${BASH_SOURCE[0]%/*}/../tests/support/private_desktop.py" "$@"; }
  # shellcheck disable=SC2153 # PRIVATE_DESKTOP_PID comes from coproc
  private_desktop_pid=$PRIVATE_DESKTOP_PID
  local reports=${PRIVATE_DESKTOP[0]} display
  if ! read -r -u "$reports" display; then
    private_desktop_stop
    echo "${0##*/}: no private X desktop" >&2
    return 1
  fi
  export DISPLAY=$display
  unset WAYLAND_DISPLAY
}

private_desktop_stop() {
  [[ -n ${private_desktop_pid:-} ]] || return 0
  kill "$private_desktop_pid" 2>/dev/null || true
  wait "$private_desktop_pid" 2>/dev/null || true
  private_desktop_pid=""
}
