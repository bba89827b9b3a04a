#!/usr/bin/env bash
# Idle cost of tavrel.exe under Wine: CPU seconds per hour of tavrel.exe at the default interval,
# serving a window "Editor", beside a bare Sleep(100) loop built the same way, each measured alone
# for SECONDS (default 60) in one private Wine session; also what the wineserver spent meanwhile,
# since under Wine every window call goes through it. Wine is not Windows: these figures say how the
# program behaves under Wine on this machine, not what it costs on Windows.
#   bench/win32/idle-cost.sh [BUILD_DIR (default build-win64)] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build-win64}" && pwd)
seconds=${2:-60}
scripts/install-deps.sh windows
source scripts/wine-session.sh
trap wine_session_stop EXIT
wine_session_start
# Wine's own background processes settle after the prefix is made.
sleep 15

ticks_per_second=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# Nanoseconds on the CPU (schedstat), finer than the ticks.
cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }
server_pid() { pgrep -n -f "wineserver" ; }

# measure NAME PID: CPU of PID and of the wineserver over $seconds, as seconds per hour.
measure() {
  local name=$1 pid=$2 server
  server=$(server_pid)
  local t0 n0 s0
  t0=$(cpu_ticks "$pid"); n0=$(cpu_ns "$pid"); s0=$(cpu_ns "$server")
  sleep "$seconds"
  local t1 n1 s1
  t1=$(cpu_ticks "$pid"); n1=$(cpu_ns "$pid"); s1=$(cpu_ns "$server")
  awk -v name="$name" -v dt=$((t1 - t0)) -v dn=$((n1 - n0)) -v ds=$((s1 - s0)) -v hz="$ticks_per_second" \
      -v s="$seconds" -v rss="$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")" 'BEGIN {
    printf "%-34s %8.2f s/h (ticks %6.2f s/h)  wineserver %8.2f s/h  RSS %6d KiB\n",
           name, dn / 1e9 * 3600 / s, dt / hz * 3600 / s, ds / 1e9 * 3600 / s, rss }'
}

echo "Measuring ${seconds} s each under Wine ($("$WINE64" --version)), $(nproc) cores"

# The floor: a program that only sleeps 100 ms at a time.
"$WINE64" "$build/idle_partner.exe" sleep $((seconds + 5)) &
loop=$!
sleep 3
measure "bare Sleep(100) loop" "$loop"
wait "$loop" || true

# tavrel.exe at its default interval with a window to serve.
"$WINE64" "$build/idle_partner.exe" window $((seconds + 30)) &
partner=$!
sleep 3
folder=$(mktemp -d "$WINE_SESSION_DIR/tavrel-XXXXXX")
cp "$build/tavrel.exe" "$folder/"
"$WINE64" "$folder/tavrel.exe" &
tavrel=$!
sleep 3
measure "tavrel.exe (interval 100 ms)" "$tavrel"
"$WINE64" "$folder/tavrel.exe"  # a second launch asks it to stop
wait "$tavrel" || true
kill "$partner" 2>/dev/null || true
wait "$partner" 2>/dev/null || true
