# shellcheck shell=bash
# Sourced by the Windows test and bench scripts: one private Wine session for everything they run.
#   wine_session_start   a private Xvfb with openbox (private-desktop.sh), a new prefix in a temporary
#                        folder, the crash dialog off, one wineserver kept alive; exports DISPLAY,
#                        WINEPREFIX, WINE64
#   wine_session_stop    ends the wineserver, the window manager and the X server, removes the prefix
# Each start of a program then costs a few hundredths of a second instead of a new wineserver.
# shellcheck source=scripts/private-desktop.sh
. "${BASH_SOURCE[0]%/*}/private-desktop.sh"

WINE64=/usr/lib/wine/wine64
[[ -x $WINE64 ]] || WINE64=$(command -v wine64)
WINESERVER=/usr/lib/wine/wineserver
[[ -x $WINESERVER ]] || WINESERVER=$(command -v wineserver)
export WINE64 WINESERVER

wine_session_start() {
  WINE_SESSION_DIR=$(mktemp -d /tmp/tavrel-wine-XXXXXX)
  private_desktop_start --window-manager --screen 1280x1024x24

  export WINEPREFIX=$WINE_SESSION_DIR/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
  # The persistent server first, so that wineboot and everything after it share it.
  mkdir -p "$WINEPREFIX"
  "$WINESERVER" -p
  "$WINE64" wineboot -i >"$WINE_SESSION_DIR/wineboot.log" 2>&1
  "$WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
}

wine_session_stop() {
  [[ -n ${WINE_SESSION_DIR:-} ]] || return 0
  "$WINESERVER" -k 2>/dev/null || true
  private_desktop_stop
  rm -rf "$WINE_SESSION_DIR"
  WINE_SESSION_DIR=""
}
