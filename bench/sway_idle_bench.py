#!/usr/bin/env python3
"""tavrel's idle cost under a real headless sway, beside a bare loop of 100 ms sleeps, and how long a focus
change takes to reach sway as our title_format command.

tavrel serves a foot window (and an xterm beside it) at its defaults, reading a made-up power-supply folder
(sysfs). Over the measuring time: its CPU time (/proc/PID/schedstat, nanoseconds) per hour and as a share
of the bare loop's, and its wake-ups per second (the times it was put on a CPU), beside the bare loop's.
Then the focus moves between the two windows a number of times; each time, the time from the focus
command to the title event that our title_format raises on the newly focused window (median and worst).

Usage: bench/sway_idle_bench.py TAVREL BARE_SLEEP_LOOP [SECONDS]   (as root, sway runs as a throwaway user)
"""
import json
import os
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e", "sway"))
import sway_e2e as sway  # noqa: E402


def schedstat(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        cpu_ns, _, runs = (int(v) for v in f.read().split())
    return cpu_ns, runs


def read_message(s):
    header = b""
    while len(header) < 14:
        header += s.recv(14 - len(header))
    length, kind = struct.unpack("=II", header[6:])
    body = b""
    while len(body) < length:
        body += s.recv(length - len(body))
    return kind, json.loads(body)


def focus_to_command_ms(env_sway, target, rounds):
    """Milliseconds from each focus command to the title event of our format on the window focused."""
    times = []
    with socket.socket(socket.AF_UNIX) as events:
        events.connect(env_sway.socket)
        payload = b'["window"]'
        events.sendall(b"i3-ipc" + struct.pack("=II", len(payload), 2) + payload)
        read_message(events)
        for i in range(rounds):
            client = target[i % 2]
            time.sleep(0.5)
            start = time.monotonic()
            env_sway.command("[con_id=%d] focus" % client.id)
            while True:
                kind, event = read_message(events)
                if event.get("change") == "title" and event["container"]["id"] == client.id:
                    times.append((time.monotonic() - start) * 1000)
                    break
    return times


def main():
    tavrel, bare_loop = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    user = sway.ThrowawayUser()
    home = tempfile.mkdtemp(prefix="tavrel-sway-bench-")
    os.chmod(home, 0o755)
    user.own(home)
    desktop = sway.HeadlessSway(user, home)
    proc = bare = None
    try:
        foot = sway.Client(desktop, "foot", "Editor")
        xterm = sway.Client(desktop, "xterm", "XEditor")
        foot.focus()
        proc = subprocess.Popen(user.command([tavrel]), env=sway.tavrel_env(desktop, home), stdin=subprocess.DEVNULL)
        bare = subprocess.Popen([bare_loop])
        time.sleep(3)  # past the start-up of both
        before, bare_before, start = schedstat(proc.pid), schedstat(bare.pid), time.monotonic()
        time.sleep(seconds)
        after, bare_after, elapsed = schedstat(proc.pid), schedstat(bare.pid), time.monotonic() - start
        cpu, runs = (after[0] - before[0]) / 1e9, after[1] - before[1]
        bare_cpu, bare_runs = (bare_after[0] - bare_before[0]) / 1e9, bare_after[1] - bare_before[1]
        print("idle %.0f s: tavrel %.3f CPU s/hour, %.2f wake-ups/s; bare 100 ms loop %.3f CPU s/hour, %.2f wake-ups/s;"
              " tavrel's CPU per bare loop's %.2f" % (elapsed, cpu / elapsed * 3600, runs / elapsed,
                                                      bare_cpu / elapsed * 3600, bare_runs / elapsed,
                                                      cpu / bare_cpu if bare_cpu else -1))
        times = focus_to_command_ms(desktop, (xterm, foot), 20)
        print("focus change to our command at sway: median %.1f ms, worst %.1f ms over %d"
              % (statistics.median(times), max(times), len(times)))
    finally:
        for p in (proc, bare):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        desktop.close()
        user.close()
        subprocess.run(["rm", "-rf", home])


if __name__ == "__main__":
    main()
