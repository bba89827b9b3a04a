#!/usr/bin/env python3
"""Times the same programs in Korvo (tavrel-eval), Lua 5.4 and CPython, each as a whole process.

Usage: bench/peers/compare.py TAVREL_EVAL [RUNS]

Each program runs RUNS times (default 5) in each language, in turn, after one warm-up; the median CPU
time (user + system of the finished process) is printed with the ratios of Korvo to the peers. Every
run's output must be the same in all three languages.
"""
import os
import resource
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = ["loop", "strings", "nested"]


def cpu_seconds(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout.strip()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    used = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return used, out


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    commands = {
        "korvo": lambda p: [sys.argv[1], os.path.join(HERE, p + ".krv")],
        "lua": lambda p: ["lua5.4", os.path.join(HERE, p + ".lua")],
        "python": lambda p: ["/usr/bin/python3", os.path.join(HERE, p + ".py")],
    }
    print("| program | Korvo ms | Lua 5.4 ms | CPython ms | Korvo / Lua | Korvo / CPython |")
    print("|---|---|---|---|---|---|")
    for program in PROGRAMS:
        times = {name: [] for name in commands}
        outputs = set()
        for name, command in commands.items():
            cpu_seconds(command(program))  # warm-up
        for _ in range(runs):
            for name, command in commands.items():
                seconds, out = cpu_seconds(command(program))
                times[name].append(seconds)
                outputs.add(out)
        if len(outputs) != 1:
            sys.exit(f"{program}: the languages disagree: {sorted(outputs)}")
        k, l, p = (statistics.median(times[n]) * 1e3 for n in ("korvo", "lua", "python"))
        print(f"| {program} | {k:.1f} | {l:.1f} | {p:.1f} | {k / l:.2f} | {k / p:.2f} |")


if __name__ == "__main__":
    main()
