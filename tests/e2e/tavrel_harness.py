"""What the end-to-end scenarios of tavrel share: a private Xvfb (optionally with openbox), test windows,
launches of tavrel with a fixture power-supply tree and private configuration and runtime folders, and
the command line of a scenario file.

A scenario file subclasses Scenario and calls main(). Its command line:
  FILE --tavrel PATH --window PATH [--probe PATH] [--load PATH] [--selection PATH] [unittest arguments, e.g. WithWindowManager.test_x]
  FILE --list     prints the scenarios (Class.test_name), one a line, for the build to register
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from private_desktop import PrivateDesktop  # noqa: E402

TIMEOUT = 30.0  # generous: the tests share two cores with parallel builds and tests
SANITIZER_OPTIONS = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")


class Programs:
    """The programs under test, as given on the command line."""
    tavrel = ""
    window = ""  # the test window (test_window.cpp)
    probe = ""  # opens the shared flag block and prints or holds it
    load = ""  # puts huge properties on windows (property_load.cpp)
    selection = ""  # looks at and takes selections (stopping/selection_client.cpp)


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


def private_desktop(home, window_manager):
    """A private Xvfb (optionally with openbox) whose programs see only PATH, HOME=home and the sanitizer
    options the caller was given."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home}
    # A sanitizer build's programs report as the caller asked.
    env.update({k: v for k, v in os.environ.items() if k in SANITIZER_OPTIONS})
    return PrivateDesktop(window_manager, env=env, timeout=TIMEOUT)


class Window:
    """One test window process; its title is read back from the X server."""

    def __init__(self, env, title, wm_name_only=False, managed=False, latin1=False):
        """wm_name_only: the title lives in WM_NAME only, typed STRING; latin1: its bytes there are Latin-1.
        managed: a window manager runs; the window is ready once it has taken the window on and
        given it the focus, as openbox does with every new window. Until then an activation of another
        window could still lose the focus to this one."""
        args = [Programs.window] + (["--wm-name-only"] if wm_name_only else []) + (["--latin1"] if latin1 else [])
        args.append(title)
        self.wm_name_only = wm_name_only
        self.latin1 = latin1
        self.proc = subprocess.Popen(args, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self.proc.stdout.readline().decode()
        if not line.startswith("window "):
            raise RuntimeError("test window did not start")
        self.id = line.split()[1]
        if managed:
            wait_for(lambda: self.managed() and self.is_active(), what="window %s to be managed and active" % self.id)

    def _command(self, text):
        self.proc.stdin.write((text + "\n").encode())
        self.proc.stdin.flush()
        return self.proc.stdout.readline().decode().strip()

    def properties(self):
        """(_NET_WM_NAME, WM_NAME) as text, None where absent."""
        fields = dict(part.split("=", 1) for part in self._command("get").split())
        encodings = {"net": "utf-8", "wm": "latin-1" if self.latin1 else "utf-8"}
        return tuple(None if fields[k] == "-" else bytes.fromhex(fields[k]).decode(encodings[k]) for k in ("net", "wm"))

    def types(self):
        """(_NET_WM_NAME, WM_NAME) type names, None where absent."""
        fields = dict(part.split("=", 1) for part in self._command("types").split())
        return tuple(None if fields[k] == "-" else fields[k] for k in ("net", "wm"))

    def title(self):
        net, wm = self.properties()
        return wm if self.wm_name_only else net

    def set_title(self, text):
        self._command("title " + text)

    def set_title_twice(self, micros, first, second):
        """Sets the title to first and micros microseconds later to second (neither with blanks)."""
        self._command("twice %d %s %s" % (micros, first, second))

    def set_wm_name(self, type_name, data):
        """Sets WM_NAME alone to the bytes data of type type_name."""
        self._command("wmname %s %s" % (type_name, data.hex()))

    def set_title_apart(self, micros, text):
        """Sets the title (no blanks) in two requests, WM_NAME first and _NET_WM_NAME micros microseconds later."""
        self._command("apart %d %s" % (micros, text))

    def withdraw(self):
        """Withdraws the window as a program hiding to the tray does."""
        self._command("withdraw")

    def show(self):
        self._command("show")

    def iconify(self):
        self._command("iconify")

    def managed(self):
        return self._command("managed") == "yes"

    def is_active(self):
        return self._command("active") == "yes"

    def activate(self):
        """Activates the window and waits until it is the active one; a window manager that has only just
        started may miss the first request."""
        def attempt():
            self._command("activate")
            return wait_for_quietly(self.is_active, 1.0)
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
    """One private X server, a fixture power tree (mains online, charging at 87%), and every window and
    launch of the scenario, all taken down at its end."""
    WINDOW_MANAGER = True

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tavrel-e2e-")
        self.config = os.path.join(self.tmp, "config")
        self.runtime = os.path.join(self.tmp, "run")
        self.power = os.path.join(self.tmp, "power")
        os.makedirs(self.runtime, mode=0o700)
        self.set_power(online=1, status="Charging", capacity=87)
        try:
            self.x = private_desktop(self.tmp, self.WINDOW_MANAGER)
        except Exception:
            shutil.rmtree(self.tmp, ignore_errors=True)
            raise
        self.windows = []
        self.launches = []
        self.more_servers = []

    def tearDown(self):
        for proc, err in self.launches:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            err.close()
        for w in self.windows:
            w.close()
        for server in self.more_servers:
            server.close()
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
        """The environment of a launch: display None keeps the private server's, "" leaves DISPLAY unset."""
        env = dict(self.x.env)
        env.update(TAVREL_POWER_SUPPLY_DIR=self.power, XDG_CONFIG_HOME=self.config, XDG_RUNTIME_DIR=self.runtime)
        if display == "":
            del env["DISPLAY"]
        elif display is not None:
            env["DISPLAY"] = display
        return env

    def another_server(self):
        """A second private X server of the same user, with a window manager when the first has one."""
        server = private_desktop(self.tmp, self.WINDOW_MANAGER)
        self.more_servers.append(server)
        return server

    def window(self, title, wm_name_only=False, server=None, latin1=False):
        """A test window on server (the scenario's first by default)."""
        server = server or self.x
        w = Window(server.env, title, wm_name_only, managed=server.has_window_manager, latin1=latin1)
        self.windows.append(w)
        return w

    def spliced(self, title, text, *args):
        """An active test window titled title and a launch of tavrel with args that has put text into its
        title: (window, launch)."""
        w = self.window(title)
        w.activate()
        proc = self.start(*args)
        self.expect_title(w, title + text)
        return w, proc

    def start(self, *args, display=None, locale=None):
        """Launches tavrel with args (and the locale variables of the dict locale); its standard error is
        kept for finish()."""
        err = tempfile.TemporaryFile(dir=self.tmp)
        env = self.env(display)
        env.update(locale or {})
        proc = subprocess.Popen([Programs.tavrel, *args], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=err)
        self.launches.append((proc, err))
        return proc

    def answer(self, *args):
        """Runs tavrel with args to its end: exit code, standard output and standard error."""
        done = subprocess.run([Programs.tavrel, *args], env=self.env(), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=TIMEOUT)
        return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")

    def finish(self, proc, timeout=TIMEOUT):
        """Exit code and standard error of a launch."""
        code = proc.wait(timeout=timeout)
        err = next(e for p, e in self.launches if p is proc)
        err.seek(0)
        return code, err.read().decode(errors="replace")

    def stop_with_second_launch(self, first, display=None):
        second = self.start(display=display)
        self.assertEqual(self.finish(second)[0], 0)
        self.assertEqual(self.finish(first)[0], 0)

    def wait_for_window(self, name_pattern):
        """The id of the first window whose name matches name_pattern, once there is one."""
        def search():
            out = subprocess.run(["xdotool", "search", "--name", name_pattern], env=self.x.env,
                                 capture_output=True, text=True, timeout=TIMEOUT).stdout.split()
            return out[0] if out else None
        return wait_for(search, what="a window named " + name_pattern)

    def answer_error_box(self, box):
        """Closes the error box with its default button."""
        subprocess.run(["xdotool", "windowactivate", "--sync", box, "key", "Return"], env=self.x.env,
                       timeout=TIMEOUT)

    def error_box_companion_built(self):
        """Whether tavrel shows its error box through the dialog companion; without it the message is only
        printed."""
        return os.access(os.path.join(os.path.dirname(Programs.tavrel), "tavrel-dialog"), os.X_OK)

    def wm_name(self, window_id):
        """(type name, bytes) of WM_NAME on the window window_id, as the server holds them; None when absent."""
        out = subprocess.run(["xprop", "-id", window_id, "-f", "WM_NAME", "8x", "WM_NAME"], env=self.x.env,
                             capture_output=True, text=True, timeout=TIMEOUT).stdout.strip()
        if not out.startswith("WM_NAME(") or " = " not in out:
            return None
        head, values = out.split(" = ", 1)
        return head[len("WM_NAME("):-1], bytes(int(v, 16) for v in values.split(", ") if v)

    def expect_title(self, w, text):
        wait_for(lambda: w.title() == text, what="title %r (now %r)" % (text, w.title()))


def scenario_names(module):
    """Class.test_name of every scenario in module."""
    def walk(suite):
        for item in suite:
            if isinstance(item, unittest.TestSuite):
                yield from walk(item)
            else:
                yield item.id().split(".", 1)[1]
    return list(walk(unittest.TestLoader().loadTestsFromModule(module)))


def main():
    """Runs the scenarios of the calling file (__main__) that its command line names, or lists them."""
    module = sys.modules["__main__"]
    if sys.argv[1:] == ["--list"]:
        print("\n".join(scenario_names(module)))
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("--tavrel", required=True)
    parser.add_argument("--window", required=True)
    parser.add_argument("--probe", default="")
    parser.add_argument("--load", default="")
    parser.add_argument("--selection", default="")
    args, rest = parser.parse_known_args()
    Programs.tavrel, Programs.window, Programs.probe = args.tavrel, args.window, args.probe
    Programs.load, Programs.selection = args.load, args.selection
    unittest.main(module=module, argv=[sys.argv[0]] + rest, verbosity=2)
