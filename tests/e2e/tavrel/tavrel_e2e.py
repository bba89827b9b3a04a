#!/usr/bin/env python3
"""End-to-end scenarios: the real tavrel against a private Xvfb, with openbox and without a window
manager, a fixture power-supply tree and private configuration and runtime folders.

Usage: tavrel_e2e.py --tavrel PATH --window PATH --probe PATH [unittest arguments, e.g. Scenarios.test_sigterm]
"""
import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

TAVREL = ""
WINDOW = ""
PROBE = ""  # opens the shared flag block and prints or holds it
BLOCK = "-"  # the probe's word for the program's own shared flag block
TIMEOUT = 30.0  # generous: the tests share two cores with parallel builds and tests


def wait_for(predicate, timeout=TIMEOUT, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def wait_for_quietly(predicate, timeout):
    try:
        return wait_for(predicate, timeout)
    except AssertionError:
        return False


class XServer:
    """A private Xvfb on a free display (-displayfd), optionally with openbox."""

    def __init__(self, home, window_manager):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + TIMEOUT
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                self.xvfb.kill()
                raise RuntimeError("Xvfb did not report a display")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "DISPLAY": self.display}
        self.wm = None
        if window_manager:
            try:
                self._start_openbox(home)
            except Exception:
                self.close()
                raise

    def _start_openbox(self, home):
        """Starts openbox and waits until it announces itself; a start that stalls is retried once."""
        log_path = os.path.join(home, "openbox.log")
        for _ in range(2):
            with open(log_path, "ab") as log:
                self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdin=subprocess.DEVNULL,
                                           stdout=log, stderr=log)
            if wait_for_quietly(lambda: self.wm.poll() is not None or self._wm_ready(), TIMEOUT / 2) \
                    and self.wm.poll() is None:
                return
            self.wm.kill()
            self.wm.wait()
        with open(log_path, errors="replace") as log:
            raise RuntimeError("openbox did not start on %s: %s" % (self.display, log.read()[-2000:]))

    def _wm_ready(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                             capture_output=True, text=True).stdout
        return "window id" in out

    def kill(self):
        self.xvfb.kill()
        self.xvfb.wait()

    def close(self):
        for proc in (self.wm, self.xvfb):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()


class Window:
    """One test window process; its title is read back from the X server."""

    def __init__(self, env, title, wm_name_only=False):
        args = [WINDOW] + (["--wm-name-only"] if wm_name_only else []) + [title]
        self.wm_name_only = wm_name_only
        self.proc = subprocess.Popen(args, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self.proc.stdout.readline().decode()
        if not line.startswith("window "):
            raise RuntimeError("test window did not start")
        self.id = line.split()[1]

    def _command(self, text):
        self.proc.stdin.write((text + "\n").encode())
        self.proc.stdin.flush()
        return self.proc.stdout.readline().decode().strip()

    def properties(self):
        """(_NET_WM_NAME, WM_NAME) as text, None where absent."""
        fields = dict(part.split("=", 1) for part in self._command("get").split())
        return tuple(None if fields[k] == "-" else bytes.fromhex(fields[k]).decode() for k in ("net", "wm"))

    def title(self):
        net, wm = self.properties()
        return wm if self.wm_name_only else net

    def set_title(self, text):
        self._command("title " + text)

    def activate(self):
        """Activates the window and waits until it is the active one; a window manager that has only just
        started may miss the first request."""
        def attempt():
            self._command("activate")
            return wait_for_quietly(lambda: self._command("active") == "yes", 1.0)
        wait_for(attempt, what="window %s to become active" % self.id)

    def close(self):
        if self.proc.poll() is None:
            try:
                self._command("quit")
            except (BrokenPipeError, OSError):
                pass
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.proc.stdin.close()
        self.proc.stdout.close()


class Scenario(unittest.TestCase):
    WINDOW_MANAGER = True

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tavrel-e2e-")
        self.config = os.path.join(self.tmp, "config")
        self.runtime = os.path.join(self.tmp, "run")
        self.power = os.path.join(self.tmp, "power")
        os.makedirs(self.runtime, mode=0o700)
        self.set_power(online=1, status="Charging", capacity=87)
        try:
            self.x = XServer(self.tmp, self.WINDOW_MANAGER)
        except Exception:
            shutil.rmtree(self.tmp, ignore_errors=True)
            raise
        self.windows = []
        self.launches = []

    def tearDown(self):
        for proc, err in self.launches:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            err.close()
        for w in self.windows:
            w.close()
        self.x.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def set_power(self, online, status, capacity):
        for name, files in (("AC", {"type": "Mains", "online": online}),
                            ("BAT0", {"type": "Battery", "status": status, "capacity": capacity})):
            os.makedirs(os.path.join(self.power, name), exist_ok=True)
            for file, value in files.items():
                with open(os.path.join(self.power, name, file), "w") as f:
                    f.write("%s\n" % value)

    def env(self, display=None):
        env = dict(self.x.env)
        env.update(TAVREL_POWER_SUPPLY_DIR=self.power, XDG_CONFIG_HOME=self.config, XDG_RUNTIME_DIR=self.runtime)
        if display == "":
            del env["DISPLAY"]
        elif display is not None:
            env["DISPLAY"] = display
        return env

    def window(self, title, wm_name_only=False):
        w = Window(self.x.env, title, wm_name_only)
        self.windows.append(w)
        return w

    def start(self, display=None):
        err = tempfile.TemporaryFile(dir=self.tmp)
        proc = subprocess.Popen([TAVREL], env=self.env(display), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=err)
        self.launches.append((proc, err))
        return proc

    def finish(self, proc, timeout=TIMEOUT):
        """Exit code and standard error of a launch."""
        code = proc.wait(timeout=timeout)
        err = next(e for p, e in self.launches if p is proc)
        err.seek(0)
        return code, err.read().decode(errors="replace")

    def stop_with_second_launch(self, first, display=None):
        second = self.start(display)
        self.assertEqual(self.finish(second)[0], 0)
        self.assertEqual(self.finish(first)[0], 0)

    def close_error_box(self):
        """Waits for the error box (a window titled "tavrel") and answers it, when the dialog companion was
        built; without it the message is only printed."""
        if not os.access(os.path.join(os.path.dirname(TAVREL), "tavrel-dialog"), os.X_OK):
            return
        def search():
            out = subprocess.run(["xdotool", "search", "--name", "^tavrel$"], env=self.x.env,
                                 capture_output=True, text=True, timeout=TIMEOUT).stdout.split()
            return out[0] if out else None
        box = wait_for(search, what="the error box")
        subprocess.run(["xdotool", "windowactivate", "--sync", box, "key", "Return"], env=self.x.env,
                       timeout=TIMEOUT)

    def expect_title(self, w, text):
        wait_for(lambda: w.title() == text, what="title %r (now %r)" % (text, w.title()))


class WithWindowManager(Scenario):
    def test_follows_power_and_focus_and_skips_excluded_windows(self):
        os.makedirs(os.path.join(self.config, "tavrel"))
        with open(os.path.join(self.config, "tavrel", "tavrel.tvx"), "w") as f:
            f.write("Secret\n")
        editor = self.window("Editor")
        editor.activate()
        first = self.start()
        self.expect_title(editor, "Editor  - AC 87% Charging")

        self.set_power(online=0, status="Discharging", capacity=45)
        self.expect_title(editor, "Editor  - DC 45%")

        other = self.window("Other")
        other.activate()
        self.expect_title(other, "Other  - DC 45%")
        self.expect_title(editor, "Editor")

        secret = self.window("Secret notes")
        secret.activate()
        self.expect_title(other, "Other")
        time.sleep(1.5)
        self.assertEqual(secret.title(), "Secret notes")

        other.activate()
        self.expect_title(other, "Other  - DC 45%")
        self.stop_with_second_launch(first)
        self.assertEqual([w.title() for w in (editor, other, secret)], ["Editor", "Other", "Secret notes"])

    def test_sigterm_stops_like_a_second_launch(self):
        editor = self.window("Editor")
        editor.activate()
        proc = self.start()
        self.expect_title(editor, "Editor  - AC 87% Charging")
        self.assertEqual(os.path.getsize(os.path.join(self.config, "tavrel", "tavrel.tvx")), 0)
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.finish(proc)[0], 0)
        self.assertEqual(editor.title(), "Editor")
        # The block died with its last user: the next launch runs instead of signalling.
        again = self.start()
        self.expect_title(editor, "Editor  - AC 87% Charging")
        self.stop_with_second_launch(again)

    def test_program_that_sets_only_wm_name(self):
        legacy = self.window("Legacy", wm_name_only=True)
        legacy.activate()
        first = self.start()
        self.expect_title(legacy, "Legacy  - AC 87% Charging")
        legacy.set_title("Legacy 2")
        self.expect_title(legacy, "Legacy 2  - AC 87% Charging")
        self.assertIsNone(legacy.properties()[0], "_NET_WM_NAME must not appear")
        self.stop_with_second_launch(first)
        self.assertEqual(legacy.title(), "Legacy 2")

    def test_server_going_away_ends_with_an_error(self):
        editor = self.window("Editor")
        editor.activate()
        proc = self.start()
        self.expect_title(editor, "Editor  - AC 87% Charging")
        started = time.monotonic()
        self.x.kill()
        code, err = self.finish(proc)
        self.assertEqual(code, 1)
        self.assertLess(time.monotonic() - started, 10)
        self.assertTrue(err.strip(), "a message is expected")

    def test_unusable_exclusion_list_ends_at_start_up(self):
        with open(self.config, "w") as f:  # a file where the configuration folder belongs
            f.write("x")
        window = self.window("Editor")
        window.activate()
        proc = self.start()
        self.close_error_box()
        code, err = self.finish(proc)
        self.assertEqual(code, 1)
        self.assertIn(os.path.join(self.config, "tavrel", "tavrel.tvx"), err)
        self.assertEqual(window.title(), "Editor")


class WithoutWindowManager(Scenario):
    WINDOW_MANAGER = False

    def test_input_focus_decides_the_window(self):
        first_window = self.window("First")
        second_window = self.window("Second")
        first_window.activate()
        proc = self.start()
        self.expect_title(first_window, "First  - AC 87% Charging")
        second_window.activate()
        self.expect_title(second_window, "Second  - AC 87% Charging")
        self.expect_title(first_window, "First")
        # Asking the running copy to stop needs no display.
        self.stop_with_second_launch(proc, display="")
        self.assertEqual(second_window.title(), "Second")

    def test_no_display_ends_before_running(self):
        missing = ":%d" % (4000 + os.getpid() % 1000)
        # Another user of the shared block keeps it alive, so a running flag set by mistake would stay.
        holder = subprocess.Popen([PROBE, BLOCK, "hold"], env=self.env(), stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(holder.stdout.readline().strip(), "ready")
            code, err = self.finish(self.start(display=missing))
            self.assertEqual(code, 1)
            self.assertIn(missing, err)
            flags = subprocess.run([PROBE, BLOCK, "print"], env=self.env(), capture_output=True, text=True)
            self.assertEqual(flags.stdout.strip(), "stop=0 running=0")
        finally:
            holder.stdin.close()
            holder.wait(timeout=TIMEOUT)
            holder.stdout.close()


def main():
    global TAVREL, WINDOW, PROBE
    parser = argparse.ArgumentParser()
    parser.add_argument("--tavrel", required=True)
    parser.add_argument("--window", required=True)
    parser.add_argument("--probe", required=True)
    args, rest = parser.parse_known_args()
    TAVREL, WINDOW, PROBE = args.tavrel, args.window, args.probe
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
