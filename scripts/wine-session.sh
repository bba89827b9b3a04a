# Sourced by the Windows test and bench scripts: one private Wine session for everything they run.
#   wine_session_start   a private Xvfb with openbox, a new prefix in a temporary folder, the crash
#                        dialog off, one wineserver kept alive; exports DISPLAY, WINEPREFIX, WINE64
#   wine_session_stop    ends the wineserver, the window manager and the X server, removes the prefix
# Each start of a program then costs a few hundredths of a second instead of a new wineserver.

WINE64=/usr/lib/wine/wine64
[[ -x $WINE64 ]] || WINE64=$(command -v wine64)
WINESERVER=/usr/lib/wine/wineserver
[[ -x $WINESERVER ]] || WINESERVER=$(command -v wineserver)
export WINE64 WINESERVER

wine_session_start() {
  WINE_SESSION_DIR=$(mktemp -d /tmp/tavrel-wine-XXXXXX)
  local n
  WINE_SESSION_DISPLAY=""
  for n in $(seq 90 140); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then WINE_SESSION_DISPLAY=:$n; break; fi
  done
  [[ -n $WINE_SESSION_DISPLAY ]] || { echo "no free X display number" >&2; return 1; }
  Xvfb "$WINE_SESSION_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$WINE_SESSION_DIR/xvfb.log" 2>&1 &
  WINE_SESSION_XVFB=$!
  for _ in $(seq 1 100); do [[ -e /tmp/.X11-unix/X${WINE_SESSION_DISPLAY#:} ]] && break; sleep 0.1; done
  export DISPLAY=$WINE_SESSION_DISPLAY
  unset WAYLAND_DISPLAY
  openbox --sm-disable >"$WINE_SESSION_DIR/openbox.log" 2>&1 &
  WINE_SESSION_WM=$!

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
  [[ -n ${WINE_SESSION_WM:-} ]] && kill "$WINE_SESSION_WM" 2>/dev/null
  [[ -n ${WINE_SESSION_XVFB:-} ]] && kill "$WINE_SESSION_XVFB" 2>/dev/null
  wait "${WINE_SESSION_WM:-}" "${WINE_SESSION_XVFB:-}" 2>/dev/null || true
  rm -rf "$WINE_SESSION_DIR"
  WINE_SESSION_DIR=""
}
