#!/usr/bin/env python3
"""The private desktop starter as its callers run it (a process printing the display): a desktop that comes
up and goes when told, and the ways it fails, with stand-ins for Xvfb and openbox on PATH. Whatever
happens, nothing it started may outlive it."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

STARTER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "private_desktop.py")
REAL_XVFB = shutil.which("Xvfb")
REAL_OPENBOX = shutil.which("openbox")
TIMEOUT = 60.0


def running(pid):
    """Whether pid names a live process (a zombie counts as gone)."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class Starter(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tavrel-desktop-test-")
        self.bin = os.path.join(self.tmp, "bin")
        os.mkdir(self.bin)
        self.pids = os.path.join(self.tmp, "pids")
        self.env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"))
        self.starters = []

    def tearDown(self):
        for starter in self.starters:
            if starter.poll() is None:
                starter.kill()
                starter.wait()
            for pipe in (starter.stdin, starter.stdout, starter.stderr):
                pipe.close()
        for pid in self.started():
            if running(pid):
                os.kill(pid, signal.SIGKILL)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def stand_in(self, name, body):
        """Puts a shell script called name first on PATH; it notes its process id, then runs body."""
        path = os.path.join(self.bin, name)
        with open(path, "w") as script:
            script.write("#!/bin/sh\necho $$ >>'%s'\n%s\n" % (self.pids, body))
        os.chmod(path, 0o755)

    def started(self):
        """The process ids the stand-ins noted."""
        try:
            with open(self.pids) as pids:
                return [int(line) for line in pids if line.strip()]
        except FileNotFoundError:
            return []

    def start(self, *args):
        starter = subprocess.Popen([sys.executable, STARTER, *args], env=self.env, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.starters.append(starter)
        return starter

    def fails(self, *args):
        """The starter's standard error, once it has failed as it must: exit code 1 and no display printed."""
        starter = self.start(*args)
        out, err = starter.communicate(timeout=TIMEOUT)
        self.assertEqual(starter.returncode, 1, err)
        self.assertEqual(out, b"")
        return err.decode()

    def assert_nothing_left(self):
        self.assertTrue(self.started(), "no stand-in ran")
        self.assertEqual([pid for pid in self.started() if running(pid)], [])

    def test_a_server_that_never_reports_its_display_is_ended(self):
        self.stand_in("Xvfb", "exec sleep 600")
        err = self.fails("--timeout", "1")
        self.assertIn("private_desktop: Xvfb did not report a display within 1 s", err)
        self.assert_nothing_left()

    def test_a_server_that_ends_at_start_says_why(self):
        self.stand_in("Xvfb", "echo 'no screens found' >&2; exit 1")
        err = self.fails()
        self.assertIn("private_desktop: Xvfb ended without reporting a display: no screens found", err)
        self.assert_nothing_left()

    def test_failing_window_managers_take_the_server_along(self):
        # The limit holds for the server too, which may take seconds on a busy machine.
        cases = [
            ("dies at start", "echo 'cannot open the screen' >&2; exit 3", "30",
             "openbox ended with exit code 3 on :", "cannot open the screen"),
            ("never manages a window", "exec sleep 600", "10", "openbox did not manage a window on :", ""),
        ]
        for name, body, limit, reason, log in cases:
            with self.subTest(name):
                os.makedirs(self.bin, exist_ok=True)
                self.stand_in("Xvfb", "exec '%s' \"$@\"" % REAL_XVFB)
                self.stand_in("openbox", body)
                err = self.fails("--window-manager", "--timeout", limit)
                self.assertIn("private_desktop: " + reason, err)
                self.assertIn(log, err)
                # The server and both starts of the window manager (a failed start is tried once more).
                self.assertEqual(len(self.started()), 3)
                self.assert_nothing_left()
                os.remove(self.pids)

    def test_a_desktop_answers_until_its_caller_lets_go(self):
        self.stand_in("Xvfb", "exec '%s' \"$@\"" % REAL_XVFB)
        self.stand_in("openbox", "exec '%s' \"$@\"" % REAL_OPENBOX)
        cases = [
            ("standard input closed", lambda starter: starter.stdin.close()),
            ("terminated", lambda starter: starter.terminate()),
        ]
        for name, let_go in cases:
            with self.subTest(name):
                starter = self.start("--window-manager")
                display = starter.stdout.readline().decode().strip()
                self.assertRegex(display, r"^:\d+$")
                xenv = dict(self.env, DISPLAY=display)
                root = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=xenv, capture_output=True,
                                      text=True, timeout=TIMEOUT)
                self.assertIn("window id #", root.stdout)
                self.assertEqual(len(self.started()), 2)
                let_go(starter)
                self.assertEqual(starter.wait(timeout=TIMEOUT), 0)
                self.assert_nothing_left()
                self.assertFalse(os.path.exists("/tmp/.X11-unix/X" + display[1:]))
                os.remove(self.pids)

    def test_a_killed_server_is_gone_when_the_starter_says_so(self):
        self.stand_in("Xvfb", "exec '%s' \"$@\"" % REAL_XVFB)
        starter = self.start()
        display = starter.stdout.readline().decode().strip()
        self.assertTrue(os.path.exists("/tmp/.X11-unix/X" + display[1:]))
        starter.send_signal(signal.SIGUSR1)
        self.assertEqual(starter.stdout.readline(), b"gone\n")
        self.assert_nothing_left()
        self.assertFalse(os.path.exists("/tmp/.X11-unix/X" + display[1:]))
        self.assertFalse(os.path.exists("/tmp/.X%s-lock" % display[1:]))
        starter.stdin.close()
        self.assertEqual(starter.wait(timeout=TIMEOUT), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
