#!/usr/bin/env python3
"""End-to-end scenarios for script mode: the real tavrel runs a caption script against a private Xvfb
with openbox and a fixture power-supply tree.

Usage: script_mode_e2e.py --tavrel PATH --window PATH [unittest arguments]
       script_mode_e2e.py --list
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import tavrel_harness as harness  # noqa: E402


class ScriptMode(harness.Scenario):
    def write_script(self, text):
        path = os.path.join(self.tmp, "caption.krv")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def test_script_text_follows_the_power_state(self):
        script = self.write_script(
            "// percent, and a marker while charging\n"
            "BEGIN\n"
            "  result := ' [' + IntToStr(SLifePer) + '%';\n"
            "  IF FGCharging THEN result := result + ' +';\n"
            "  result := result + ']';\n"
            "END.\n")
        editor = self.window("Editor")
        editor.activate()
        proc = self.start(script, "200")
        self.expect_title(editor, "Editor [87% +]")
        self.set_power(online=0, status="Discharging", capacity=44)
        self.expect_title(editor, "Editor [44%]")
        # A second launch stops the script-mode copy and every title is as it was.
        self.stop_with_second_launch(proc)
        self.assertEqual(editor.title(), "Editor")

    def test_script_failing_on_a_later_run_ends_with_its_message_and_the_title_restored(self):
        script = self.write_script(
            "BEGIN\n"
            "  result := ' x';\n"
            "  IF SLifePer < 50 THEN result := IntToStr(SLifePer div 0);\n"
            "END.\n")
        editor = self.window("Editor")
        editor.activate()
        proc = self.start(script)
        self.expect_title(editor, "Editor x")
        self.set_power(online=0, status="Discharging", capacity=45)
        # The message waits in an error box titled with the program's name until the user closes it; the
        # text is out of the title before the box shows.
        box = self.wait_for_window("^tavrel$")
        self.assertEqual(editor.title(), "Editor")
        time.sleep(0.5)
        self.assertIsNone(proc.poll(), "tavrel must wait for the error box")
        self.answer_error_box(box)
        code, err = self.finish(proc)
        self.assertEqual(code, 1)
        # Standard error says where, in the compilers' form: the division's operator on line 3.
        self.assertIn("%s:3:53: ゼロによる除算\n"
                      "  IF SLifePer < 50 THEN result := IntToStr(SLifePer div 0);\n"
                      "%s^\n" % (script, " " * 52), err)
        self.assertEqual(editor.title(), "Editor")
        # The failed copy is gone with its flags: the next launch runs instead of signalling.
        ok = self.start(self.write_script("result := ' ok';"))
        self.expect_title(editor, "Editor ok")
        self.stop_with_second_launch(ok)


if __name__ == "__main__":
    harness.main()
