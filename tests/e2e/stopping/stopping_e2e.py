#!/usr/bin/env python3
"""End-to-end table of stopping: every way to stop the real tavrel (SIGTERM, SIGINT, SIGHUP, a second
launch) in every state it can be in (between runs; in script mode also inside a script's endless loop,
in Sleep, while Exec waits for a long program, and with a dialog open), under a private Xvfb with
openbox. Each stop ends the copy with exit code 0, its text out of the title and the shared block
released; a program Exec started keeps running, an open dialog is closed. And a stop while the window
carrying the text is out of sight (withdrawn, minimised, on another desktop) gives it its own title back.

Usage: stopping_e2e.py --tavrel PATH --window PATH [unittest arguments]
       stopping_e2e.py --list
"""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import tavrel_harness as harness  # noqa: E402

# A bound for "it stopped", generous for a loaded machine; how fast it stops is measured in bench/.
STOPPED_WITHIN = 10.0

DEFAULT_TEXT = "  - AC 87% Charging"
SCRIPT_TEXT = " *"
DIALOG_CAPTION = "tavrel stop test"

# What the script's second run does once it has touched its "entered" marker (the first run only shows
# its text). {dir} is the scenario's folder.
SCRIPT_STATES = {
    "between_runs": "",
    "in_a_loop": "WHILE True DO x := x + 1",
    "in_sleep": "Sleep(600000)",
    "in_exec": "Exec('/bin/sh', '-c \"echo $$ > {dir}/child.pid; exec sleep 600\"', True)",
    "with_a_dialog_open": "MessageBox('Waiting for an answer', '" + DIALOG_CAPTION + "', 0)",
}

STOPS = {
    "sigterm": signal.SIGTERM,
    "sigint": signal.SIGINT,
    "sighup": signal.SIGHUP,
    "second_launch": None,
}


def script_text(folder, state):
    """A script that shows its text at once and enters state on its second run."""
    body = SCRIPT_STATES[state].format(dir=folder)
    return ("VAR x: Integer;\n"
            "BEGIN\n"
            "  result := '" + SCRIPT_TEXT + "';\n"
            "  IF Exec('/bin/sh', '-c \"test -e " + folder + "/started\"', True) = 0 THEN BEGIN\n"
            "    Exec('/bin/sh', '-c \"touch " + folder + "/entered\"', True);\n"
            "    " + body + "\n"
            "  END;\n"
            "  Exec('/bin/sh', '-c \"touch " + folder + "/started\"', True);\n"
            "END.\n")


class Stopping(harness.Scenario):
    def run_case(self, mode, stop, state):
        if state == "with_a_dialog_open" and not self.error_box_companion_built():
            self.skipTest("tavrel-dialog is not built beside tavrel")
        editor = self.window("Editor")
        editor.activate()
        if mode == "default":
            text = DEFAULT_TEXT
            proc = self.start()
        else:
            text = SCRIPT_TEXT
            script = os.path.join(self.tmp, "stop.krv")
            with open(script, "w", encoding="utf-8") as f:
                f.write(script_text(self.tmp, state))
            proc = self.start(script)
        self.expect_title(editor, "Editor" + text)
        if state != "between_runs":
            self.reach(state)

        if STOPS[stop] is None:
            second = self.start()
            self.assertEqual(self.finish(second)[0], 0)
        else:
            proc.send_signal(STOPS[stop])
        code, err = self.finish(proc, timeout=STOPPED_WITHIN)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(editor.title(), "Editor")
        if state == "in_exec":
            self.assertTrue(self.child_runs(), "the program Exec started must keep running")
        if state == "with_a_dialog_open":
            harness.wait_for(lambda: not self.dialog_shown(), what="the dialog to close")
        # The shared block went with the copy: the next launch runs instead of signalling.
        again = self.start()
        self.expect_title(editor, "Editor" + DEFAULT_TEXT)
        self.stop_with_second_launch(again)

    def reach(self, state):
        """Waits until the script's second run is in state."""
        harness.wait_for(lambda: os.path.exists(os.path.join(self.tmp, "entered")), what="the script's second run")
        if state == "in_exec":
            harness.wait_for(lambda: self.child_pid() is not None, what="the program Exec started")
        elif state == "with_a_dialog_open":
            harness.wait_for(self.dialog_shown, what="the dialog")
        else:
            # The statements after the marker are few: they have begun by now.
            time.sleep(0.3)

    def child_pid(self):
        try:
            with open(os.path.join(self.tmp, "child.pid")) as f:
                return int(f.read())
        except (OSError, ValueError):
            return None

    def child_runs(self):
        pid = self.child_pid()
        try:
            os.kill(pid, 0)
            return True
        except OSError:
            return False

    def dialog_shown(self):
        out = subprocess.run(["xdotool", "search", "--name", DIALOG_CAPTION], env=self.x.env,
                             capture_output=True, text=True, timeout=harness.TIMEOUT).stdout
        return bool(out.split())

    def tearDown(self):
        pid = self.child_pid()
        if pid is not None:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        super().tearDown()


def add_cases():
    """One test per row: mode x stop x state; the states of a running script exist in script mode only."""
    for mode in ("default", "script"):
        for stop in STOPS:
            for state in SCRIPT_STATES:
                if mode == "default" and state != "between_runs":
                    continue
                name = "test_%s_mode_%s_%s" % (mode, stop, state)
                setattr(Stopping, name, lambda self, m=mode, s=stop, t=state: self.run_case(m, s, t))


add_cases()


class WindowsOutOfSight(harness.Scenario):
    """A stop takes the text out of the window that carries it however that window is out of sight, and
    leaves no record on it."""

    def run_case(self, hide, show=lambda w: w.show()):
        editor, proc = self.spliced("Editor", DEFAULT_TEXT)
        hide(editor)
        harness.wait_for(lambda: not editor.managed(), what="the window manager to see the window go")
        # The copy has seen the change and left the window as it was.
        time.sleep(0.5)
        self.assertEqual(editor.title(), "Editor" + DEFAULT_TEXT)
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.finish(proc, timeout=STOPPED_WITHIN), (0, ""))
        self.assertEqual(editor.properties(), ("Editor", "Editor"))
        self.assertFalse(self.has_record(editor), "no record may stay on the window")
        show(editor)
        harness.wait_for(editor.managed, what="the window to be shown again")
        self.assertEqual(editor.properties(), ("Editor", "Editor"))

    def has_record(self, w):
        out = subprocess.run(["xprop", "-id", w.id, "_TAVREL_TITLE_RECORD"], env=self.x.env,
                             capture_output=True, text=True, timeout=harness.TIMEOUT).stdout
        return "not found" not in out

    def test_a_withdrawn_window_gets_its_own_title_back(self):
        """A program hiding to the tray: nothing has the focus afterwards."""
        self.run_case(lambda w: w.withdraw())

    def test_a_minimised_window_gets_its_own_title_back(self):
        self.run_case(lambda w: w.iconify())

    def test_a_window_on_another_desktop_gets_its_own_title_back(self):
        """The user moves to another desktop, where no window is."""
        self.run_case(lambda w: self.set_desktop(1), lambda w: self.set_desktop(0))

    def set_desktop(self, number):
        subprocess.run(["xdotool", "set_desktop", str(number)], env=self.x.env, check=True, timeout=harness.TIMEOUT)

if __name__ == "__main__":
    harness.main()
