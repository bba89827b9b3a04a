#!/usr/bin/env python3
"""End-to-end scenarios: the real tavrel against a private Xvfb, with openbox and without a window
manager, a fixture power-supply tree and private configuration and runtime folders.

Usage: tavrel_e2e.py --tavrel PATH --window PATH --probe PATH [unittest arguments, e.g. WithWindowManager.test_x]
       tavrel_e2e.py --list
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import tavrel_harness as harness  # noqa: E402

BLOCK = "-"  # the probe's word for the program's own shared flag block


class WithWindowManager(harness.Scenario):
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

    def test_program_that_sets_only_wm_name(self):
        legacy = self.window("Legacy", wm_name_only=True)
        legacy.activate()
        first = self.start()
        self.expect_title(legacy, "Legacy  - AC 87% Charging")
        # A missing exclusion list is created empty.
        self.assertEqual(os.path.getsize(os.path.join(self.config, "tavrel", "tavrel.tvx")), 0)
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
        if self.error_box_companion_built():
            self.answer_error_box(self.wait_for_window("^tavrel$"))
        code, err = self.finish(proc)
        self.assertEqual(code, 1)
        self.assertIn(os.path.join(self.config, "tavrel", "tavrel.tvx"), err)
        self.assertEqual(window.title(), "Editor")

    def test_stop_launch_ignores_a_broken_exclusion_list(self):
        editor = self.window("Editor")
        editor.activate()
        first = self.start()
        self.expect_title(editor, "Editor  - AC 87% Charging")
        # A folder where the list belongs would end any launch that reads it; the stop launch does not.
        listing = os.path.join(self.config, "tavrel", "tavrel.tvx")
        os.remove(listing)
        os.mkdir(listing)
        second = self.start()
        code, err = self.finish(second)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(self.finish(first)[0], 0)
        self.assertEqual(editor.title(), "Editor")
        # The next launch does read it, and says which file is wrong.
        third = self.start()
        if self.error_box_companion_built():
            self.answer_error_box(self.wait_for_window("^tavrel$"))
        code, err = self.finish(third)
        self.assertEqual(code, 1)
        self.assertIn(listing, err)


class WithoutWindowManager(harness.Scenario):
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
        holder = subprocess.Popen([harness.Programs.probe, BLOCK, "hold"], env=self.env(), stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(holder.stdout.readline().strip(), "ready")
            code, err = self.finish(self.start(display=missing))
            self.assertEqual(code, 1)
            self.assertIn(missing, err)
            flags = subprocess.run([harness.Programs.probe, BLOCK, "print"], env=self.env(), capture_output=True, text=True)
            self.assertEqual(flags.stdout.strip(), "stop=0 running=0")
        finally:
            holder.stdin.close()
            holder.wait(timeout=harness.TIMEOUT)
            holder.stdout.close()


if __name__ == "__main__":
    harness.main()
