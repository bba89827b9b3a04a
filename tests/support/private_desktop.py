#!/usr/bin/env python3
"""A private X desktop: Xvfb on a free display (picked with -displayfd), optionally with openbox.

Ready means the server answers and, with a window manager, that it has taken a probe window on (openbox
announces itself before it manages windows). Whatever happens, nothing it started outlives it: a server
that never reports, a window manager that dies or stalls, a caller that goes away.

As a module (the end-to-end harness):
    desktop = PrivateDesktop(window_manager=True)   # raises DesktopError with the reason
    desktop.display, desktop.env ... desktop.close()

As a program (the C++ tests and the scripts):
    private_desktop.py [--window-manager] [--screen WxHxD] [--timeout SECONDS]
prints the display (":N") on a line of its own once ready and stays until its standard input, when that is
a pipe, closes, or until SIGTERM, SIGINT or SIGHUP; then ends everything it started and exits 0. SIGUSR1
ends the X server abruptly, as a crash would, and answers "gone" on a line once it is. When the desktop
does not come up it prints the reason to standard error, leaves nothing running and exits 1.
"""
import argparse
import os
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

TIMEOUT = 30.0  # generous: the machine may be busy with builds and other tests
SCREEN = "1024x768x24"


class DesktopError(RuntimeError):
    """The desktop did not come up; the text says why."""


def _wait_quietly(predicate, timeout, step=0.05):
    """Polls predicate until it holds or timeout passes; its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


def _end(proc):
    """Ends proc, SIGTERM then SIGKILL after five seconds, and reaps it; a process that ended is only reaped."""
    if proc is None:
        return
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def _tail(path, limit=2000):
    try:
        with open(path, errors="replace") as log:
            return log.read()[-limit:].strip()
    except OSError:
        return ""


class PrivateDesktop:
    """Xvfb on a free display, optionally with openbox managing windows; close() ends both."""

    def __init__(self, window_manager=False, screen=SCREEN, env=None, timeout=TIMEOUT):
        """env: the environment the server and the window manager start in (this process's by default);
        the desktop's own, self.env, is it with DISPLAY set."""
        self.xvfb = None
        self.wm = None
        self.number = None
        self.logs = tempfile.mkdtemp(prefix="tavrel-desktop-")
        try:
            self._start_xvfb(screen, dict(os.environ if env is None else env), timeout)
            if window_manager:
                self._start_openbox(timeout)
        except BaseException:
            self.close()
            raise

    def _start_xvfb(self, screen, env, timeout):
        read_end, write_end = os.pipe()
        try:
            with open(os.path.join(self.logs, "xvfb.log"), "ab") as log:
                self.xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
                    pass_fds=[write_end], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log)
        except OSError as error:
            os.close(read_end)
            raise DesktopError("cannot start Xvfb: %s" % error.strerror) from None
        finally:
            os.close(write_end)
        # Xvfb writes the display number and a newline once it accepts clients.
        number = b""
        deadline = time.monotonic() + timeout
        try:
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
                if not ready:
                    raise DesktopError(self._xvfb_failure("did not report a display within %g s" % timeout))
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise DesktopError(self._xvfb_failure("ended without reporting a display"))
                number += chunk
        finally:
            os.close(read_end)
        self.number = int(number)
        self.display = ":%d" % self.number
        self.env = dict(env, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)

    def _xvfb_failure(self, what):
        log = _tail(os.path.join(self.logs, "xvfb.log"))
        return "Xvfb " + what + (": " + log if log else "")

    def _start_openbox(self, timeout):
        """Starts openbox and waits until it manages windows; a start that stalls or fails is retried once.
        Each start gets the whole timeout: on a loaded machine openbox may take many seconds and still come
        up, and killing it then only starts the wait again."""
        log_path = os.path.join(self.logs, "openbox.log")
        for _ in range(2):
            with open(log_path, "ab") as log:
                try:
                    self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdin=subprocess.DEVNULL,
                                               stdout=log, stderr=log)
                except OSError as error:
                    raise DesktopError("cannot start openbox: %s" % error.strerror) from None
            if self._wm_manages_windows(timeout):
                return
            _end(self.wm)
        code = self.wm.returncode
        self.wm = None
        how = "ended with exit code %d" % code if code is not None and code >= 0 else "did not manage a window"
        log = _tail(log_path)
        raise DesktopError("openbox %s on %s%s" % (how, self.display, ": " + log if log else ""))

    def _wm_manages_windows(self, timeout):
        """Whether openbox came to manage windows within timeout: it announces itself first, and only then
        takes windows on, so a probe window must get managed."""
        deadline = time.monotonic() + timeout
        _wait_quietly(lambda: self.wm.poll() is not None or self._wm_announced(), timeout)
        if self.wm.poll() is not None or not self._wm_announced():
            return False
        title = "tavrel-desktop-probe-%d" % os.getpid()
        probe = subprocess.Popen(["xmessage", "-title", title, "probe"], env=self.env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            _wait_quietly(lambda: self.wm.poll() is not None or self._managed(title),
                          max(0.0, deadline - time.monotonic()))
            return self.wm.poll() is None and self._managed(title)
        finally:
            _end(probe)

    def _xprop(self, *args):
        return subprocess.run(["xprop", *args], env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True).stdout

    def _wm_check_window(self, *where):
        """The window that _NET_SUPPORTING_WM_CHECK names on where (xprop's -root or -id ID), or None."""
        out = self._xprop(*where, "_NET_SUPPORTING_WM_CHECK")
        return out.rsplit("#", 1)[1].strip() if "window id #" in out else None

    def _wm_announced(self):
        """The check window names itself: an openbox killed before leaves the root's property behind, naming
        a window that is gone."""
        check = self._wm_check_window("-root")
        return check is not None and self._wm_check_window("-id", check) == check

    def _managed(self, title):
        """Whether the window titled title has the state a window manager gives the windows it manages."""
        return "window state: Normal" in self._xprop("-name", title, "WM_STATE")

    @property
    def has_window_manager(self):
        return self.wm is not None

    def kill(self):
        """Ends the X server abruptly (SIGKILL), as a crash would, and removes the files it leaves behind."""
        if self.xvfb is None or self.xvfb.poll() is not None:
            return
        self.xvfb.kill()
        self.xvfb.wait()
        # A stale lock would only slow the next server's start.
        for path in ("/tmp/.X%d-lock" % self.number, "/tmp/.X11-unix/X%d" % self.number):
            try:
                os.unlink(path)
            except OSError:
                pass

    def close(self):
        """Ends the window manager, then the server; a process that has ended already is only reaped."""
        _end(self.wm)
        _end(self.xvfb)
        shutil.rmtree(self.logs, ignore_errors=True)


def _serve(desktop):
    """Holds the desktop until the caller lets go: a stop signal, or the end of a piped standard input."""
    stop_read, stop_write = os.pipe()
    os.set_blocking(stop_write, False)
    signal.set_wakeup_fd(stop_write)
    requests = []
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGUSR1):
        signal.signal(number, lambda n, _: requests.append(n))
    print(desktop.display, flush=True)
    watched = [stop_read]
    if stat.S_ISFIFO(os.fstat(sys.stdin.fileno()).st_mode):
        watched.append(sys.stdin.fileno())
    while True:
        ready, _, _ = select.select(watched, [], [])
        if stop_read in ready:
            os.read(stop_read, 64)
        if sys.stdin.fileno() in ready and not os.read(sys.stdin.fileno(), 4096):
            return
        while requests:
            if requests.pop(0) != signal.SIGUSR1:
                return
            desktop.kill()
            print("gone", flush=True)


def main():
    parser = argparse.ArgumentParser(description="Starts a private X desktop and prints its display.")
    parser.add_argument("--window-manager", action="store_true", help="with openbox managing windows")
    parser.add_argument("--screen", default=SCREEN, help="WIDTHxHEIGHTxDEPTH (default %(default)s)")
    parser.add_argument("--timeout", type=float, default=TIMEOUT,
                        help="seconds for each of the server and the window manager to come up")
    args = parser.parse_args()
    # A stop asked for while the desktop still starts ends it all the same.
    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, signal.default_int_handler)
    try:
        desktop = PrivateDesktop(args.window_manager, args.screen, timeout=args.timeout)
    except DesktopError as error:
        print("private_desktop: %s" % error, file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 1
    try:
        _serve(desktop)
    except (BrokenPipeError, KeyboardInterrupt):
        pass
    finally:
        desktop.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
