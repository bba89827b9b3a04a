#!/usr/bin/env python3
"""End-to-end scenarios of `tavrel --print`: the real tavrel writes the text for a status bar while
python3-dbusmock's upower template on a private system bus changes the power state. No display at all:
DISPLAY is unset in every launch. Beside them, one scenario with a copy serving a private Xvfb's titles.

Usage: print_e2e.py --tavrel PATH --window PATH [unittest arguments]
       print_e2e.py --list
Runs under a Python 3 that has the dbus and dbusmock modules (Debian's python3-dbusmock).
"""
import argparse
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import dbus
import dbusmock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import tavrel_harness as harness  # noqa: E402

DISPLAY_DEVICE = "/org/freedesktop/UPower/devices/DisplayDevice"
UPOWER = "org.freedesktop.UPower"
# UPower's device types and states.
BATTERY, LINE_POWER = 2, 1
CHARGING, DISCHARGING, FULLY_CHARGED = 1, 2, 4
QUIET = 2.0  # how long "no line while nothing changes" is watched
# A line of 4 MiB a second, far more than a pipe holds: the tick and ";", repeated.
BIG_LINES = ("VAR s: String; BEGIN s := IntToStr(GetTickCont) + ';';"
             " WHILE Length(s) < 4194304 DO s := s + s; result := s; END.")


class Launch:
    """One tavrel --print with its standard output as a pipe read line by line."""

    def __init__(self, args, env, tmp):
        self.err = tempfile.TemporaryFile(dir=tmp)
        self.proc = subprocess.Popen([harness.Programs.tavrel, *args], env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=self.err)
        self.buffer = b""

    def line(self, timeout=harness.TIMEOUT):
        """The next whole line (without its line feed), or None when none came within timeout."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 1 << 20)
            if not chunk:
                return None
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode()

    def finish(self, timeout=harness.TIMEOUT):
        """Exit code and standard error."""
        code = self.proc.wait(timeout=timeout)
        self.err.seek(0)
        return code, self.err.read().decode(errors="replace")

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.proc.stdout and not self.proc.stdout.closed:
            self.proc.stdout.close()
        self.err.close()


class PrintWithUPower(dbusmock.DBusTestCase):
    """UPower says 64 % charging on mains, 30 minutes to full."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.start_system_bus()

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tavrel-print-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.runtime = os.path.join(self.tmp, "run")
        os.makedirs(self.runtime, mode=0o700)
        self.daemon, upower = self.spawn_server_template("upower", {"OnBattery": False}, stdout=subprocess.DEVNULL)
        self.addCleanup(self.stop_daemon)
        self.upower = upower
        self.mock = dbus.Interface(upower, dbusmock.MOCK_IFACE)
        # type, state, percentage, energy, energy full, energy rate, time to empty, time to full, present,
        # icon, warning level
        self.mock.SetupDisplayDevice(BATTERY, CHARGING, 64.0, 32.0, 50.0, 18.0, 0, 1800, True,
                                     "battery-good-charging", 1)
        self.launches = []

    def tearDown(self):
        for launch in self.launches:
            launch.close()

    def stop_daemon(self):
        self.daemon.terminate()
        self.daemon.wait()

    def env(self, **more):
        """No display of any kind: DISPLAY, WAYLAND_DISPLAY and SWAYSOCK are not passed on."""
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.tmp,
               "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"), "XDG_RUNTIME_DIR": self.runtime,
               "DBUS_SYSTEM_BUS_ADDRESS": os.environ["DBUS_SYSTEM_BUS_ADDRESS"], "LANG": "en_US.UTF-8"}
        env.update({k: v for k, v in os.environ.items() if k in harness.SANITIZER_OPTIONS})
        env.update(more)
        return env

    def start(self, *args, **env):
        launch = Launch(args, self.env(**env), self.tmp)
        self.launches.append(launch)
        return launch

    def script(self, text):
        path = os.path.join(self.tmp, "script.krv")
        with open(path, "w") as f:
            f.write(text)
        return path

    def set_device(self, **properties):
        self.mock.SetDeviceProperties(DISPLAY_DEVICE, dbus.Dictionary(properties, signature="sv"))

    def set_on_battery(self, on_battery):
        self.upower.Set(UPOWER, "OnBattery", on_battery, dbus_interface=dbus.PROPERTIES_IFACE)

    def lines_until(self, launch, wanted, parse=lambda line: line):
        """The lines read until one that parse makes wanted (a value, or a predicate); each differs from the
        one before it."""
        lines = []
        while True:
            line = launch.line()
            self.assertIsNotNone(line, "no line after %r" % lines)
            value = parse(line)
            if lines:
                self.assertNotEqual(line, lines[-1], "a line repeated")
            lines.append(line)
            if (wanted(value) if callable(wanted) else value == wanted):
                return value

    def test_one_line_per_change_and_none_while_nothing_changes(self):
        launch = self.start("--print")
        self.assertEqual(launch.line(), "  - AC 64% Charging")
        self.assertIsNone(launch.line(QUIET))
        self.set_device(Percentage=dbus.Double(71.0))
        self.assertEqual(launch.line(), "  - AC 71% Charging")
        # A change of a figure the text does not show writes nothing.
        self.set_device(TimeToFull=dbus.Int64(600))
        self.assertIsNone(launch.line(QUIET))
        self.set_on_battery(True)
        self.set_device(State=dbus.UInt32(DISCHARGING), Percentage=dbus.Double(70.0))
        self.lines_until(launch, "  - DC 70%")
        self.assertIsNone(launch.line(QUIET))
        launch.proc.send_signal(signal.SIGTERM)
        self.assertEqual(launch.finish(), (0, ""))
        # Nothing of a running copy's: no claim, no shared block.
        self.assertEqual(os.listdir(self.runtime), [])

    def test_json_tells_each_class(self):
        launch = self.start("--print=json")
        self.assertEqual(json.loads(launch.line()),
                         {"text": "  - AC 64% Charging", "tooltip": "Charging (64%), 0 h 30 min until full",
                          "class": "charging", "percentage": 64})
        self.assertIsNone(launch.line(QUIET))
        self.set_on_battery(True)
        # UPower's properties change one at a time, each signalled: the lines in between are changes too.
        self.set_device(State=dbus.UInt32(DISCHARGING), Percentage=dbus.Double(50.0), TimeToEmpty=dbus.Int64(5400))
        self.lines_until(launch, {"text": "  - DC 50%", "tooltip": "On battery (50%), 1 h 30 min left",
                                  "class": "discharging", "percentage": 50}, json.loads)
        self.set_device(Percentage=dbus.Double(4.0), TimeToEmpty=dbus.Int64(300))
        self.lines_until(launch, {"text": "  - DC 4%", "tooltip": "On battery, critically low (4%), 0 h 5 min left",
                                  "class": "critical", "percentage": 4}, json.loads)
        self.set_on_battery(False)
        self.set_device(State=dbus.UInt32(FULLY_CHARGED), Percentage=dbus.Double(100.0))
        self.lines_until(launch, {"text": "  - AC 100%", "tooltip": "On mains power, not charging (100%)",
                                  "class": "full", "percentage": 100}, json.loads)
        self.set_device(Type=dbus.UInt32(LINE_POWER))
        self.lines_until(launch, {"text": "  - AC 255%", "tooltip": "No battery", "class": "no-battery",
                                  "percentage": None}, json.loads)
        self.assertIsNone(launch.line(QUIET))
        launch.proc.send_signal(signal.SIGINT)
        self.assertEqual(launch.finish(), (0, ""))

    def test_unreadable_power_state_is_unknown(self):
        """A power-supply "folder" that cannot be read, a file (and no UPower asked): the state is unknown."""
        not_a_folder = self.script("")
        launch = self.start("--print=json", TAVREL_POWER_SUPPLY_DIR=not_a_folder)
        self.assertEqual(json.loads(launch.line()),
                         {"text": "  - DC 0%", "tooltip": "Power state unknown", "class": "unknown",
                          "percentage": None})
        launch.proc.send_signal(signal.SIGTERM)
        self.assertEqual(launch.finish(), (0, ""))

    def test_a_closed_pipe_ends_it_quietly(self):
        """The bar goes away while nothing changes: tavrel ends at once, with 0 and no word."""
        launch = self.start("--print")
        self.assertEqual(launch.line(), "  - AC 64% Charging")
        launch.proc.stdout.close()
        self.assertEqual(launch.finish(), (0, ""))

    def test_a_stalled_reader_never_holds_up_its_end(self):
        """Lines of 4 MiB a second fill the pipe while nothing reads it: a stop signal still ends tavrel at once,
        and so does the reader closing its end while a line is half written."""
        for end in ("signal", "close"):
            launch = self.start("--print", self.script(BIG_LINES))
            self.assertIsNotNone(launch.line())
            time.sleep(2.5)
            if end == "signal":
                launch.proc.send_signal(signal.SIGTERM)
            else:
                launch.proc.stdout.close()
            self.assertEqual(launch.finish(timeout=10), (0, ""), end)

    def test_a_pipe_closed_while_the_script_runs_ends_it_quietly(self):
        """The reader goes while the script is in the middle of a run, so the next line meets a closed pipe
        before any wait could notice it."""
        launch = self.start("--print", self.script("Sleep(3000); result := IntToStr(GetTickCont);"))
        self.assertIsNotNone(launch.line())
        # The next run begins a second after the line and sleeps for three.
        time.sleep(2.5)
        launch.proc.stdout.close()
        self.assertEqual(launch.finish(), (0, ""))

    def test_a_script_error_ends_it_with_the_message(self):
        path = self.script("result := IntToStr(100 div (SLifePer - 71));\n")
        launch = self.start("--print", path)
        self.assertEqual(launch.line(), "-14")
        self.set_device(Percentage=dbus.Double(71.0))
        code, err = launch.finish()
        self.assertEqual(code, 1)
        # The place is the division's operator.
        self.assertEqual(err, "%s:1:24: Division by zero\nresult := IntToStr(100 div (SLifePer - 71));\n%s^\n"
                         % (path, " " * 23))
        self.assertIsNone(launch.line(0.1))

    def test_a_text_with_line_breaks_stays_one_line(self):
        launch = self.start("--print", self.script("result := 'a' + #10 + 'b' + #13#10 + 'c';"))
        self.assertEqual(launch.line(), "a b  c")
        json_launch = self.start("--print=json", self.script("result := 'a' + #10 + 'b';"))
        self.assertEqual(json.loads(json_launch.line())["text"], "a\nb")

    def test_several_run_beside_each_other_under_wayland(self):
        """Two bars on a Wayland desktop whose windows Tavrel cannot reach, and no X server."""
        wayland = {"WAYLAND_DISPLAY": "wayland-0", "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME"}
        first = self.start("--print", **wayland)
        second = self.start("--print=json", **wayland)
        self.assertEqual(first.line(), "  - AC 64% Charging")
        self.assertEqual(json.loads(second.line())["class"], "charging")
        self.set_device(Percentage=dbus.Double(65.0))
        self.assertEqual(first.line(), "  - AC 65% Charging")
        self.assertEqual(json.loads(second.line())["percentage"], 65)
        for launch in (first, second):
            launch.proc.send_signal(signal.SIGTERM)
            self.assertEqual(launch.finish(), (0, ""))

    def test_a_stalled_reader_gets_whole_lines_and_then_the_latest(self):
        """Lines of 4 MiB a second, far more than a pipe holds; the reader stalls for several of them."""
        # AddressSanitizer holds freed blocks back for a while, which would count here as the program's own.
        unquarantined = {"ASAN_OPTIONS": os.environ["ASAN_OPTIONS"] + ":quarantine_size_mb=0"} \
            if "ASAN_OPTIONS" in os.environ else {}
        launch = self.start("--print", self.script(BIG_LINES), **unquarantined)
        # Read as they come for a while first, so that the allocator has grown to what a cycle needs.
        first = None
        deadline = time.monotonic() + 4
        while time.monotonic() < deadline:
            first = launch.line()
            self.assertIsNotNone(first)
        rss_before = self.rss_kib(launch.proc.pid)
        time.sleep(8)
        rss_after = self.rss_kib(launch.proc.pid)
        # A queue of the lines missed would hold about 32 MiB by now.
        self.assertLess(rss_after - rss_before, 12 * 1024)
        drained = []
        while True:
            line = launch.line(0.3)
            if line is None:
                break
            drained.append(line)
        # The line being written when the reader stalled, and then the latest one.
        self.assertLessEqual(len(drained), 3)
        for line in [first] + drained:
            parts = line.split(";")
            self.assertEqual(parts[-1], "")
            self.assertEqual(len(set(parts[:-1])), 1, "a line mixed from two")
        ticks = [int(line.split(";")[0]) for line in [first] + drained]
        self.assertEqual(ticks, sorted(ticks))
        newer = launch.line()
        self.assertGreater(int(newer.split(";")[0]), ticks[-1])
        launch.proc.send_signal(signal.SIGTERM)
        self.assertEqual(launch.finish(), (0, ""))

    @staticmethod
    def rss_kib(pid):
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0


class PrintBesideATitle(harness.Scenario):
    """A copy serves the titles of a private Xvfb with openbox, reading the harness's power-supply folder."""

    def test_runs_beside_a_running_copy_and_neither_stops_the_other(self):
        editor, title_copy = self.spliced("Editor", "  - AC 87% Charging")
        # On the same display: a launch that took or asked for the claim would stop the copy.
        bar = Launch(["--print"], self.env(), self.tmp)
        self.addCleanup(bar.close)
        self.assertEqual(bar.line(), "  - AC 87% Charging")
        self.set_power(online=0, status="Discharging", capacity=50)
        self.assertEqual(bar.line(), "  - DC 50%")
        self.expect_title(editor, "Editor  - DC 50%")
        self.assertIsNone(title_copy.poll())
        # A second launch stops the copy, not the bar.
        self.stop_with_second_launch(title_copy)
        self.assertEqual(editor.title(), "Editor")
        self.assertIsNone(bar.proc.poll())
        bar.proc.send_signal(signal.SIGTERM)
        self.assertEqual(bar.finish(), (0, ""))


def main():
    module = sys.modules["__main__"]
    if sys.argv[1:] == ["--list"]:
        print("\n".join(harness.scenario_names(module)))
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("--tavrel", required=True)
    parser.add_argument("--window", required=True)
    args, rest = parser.parse_known_args()
    harness.Programs.tavrel, harness.Programs.window = args.tavrel, args.window
    unittest.main(module=module, argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
