#!/usr/bin/env python3
"""End-to-end scenarios for script mode: the real tavrel runs a caption script against a private Xvfb
with openbox and a fixture power-supply tree.

Usage: script_mode_e2e.py --tavrel PATH --window PATH [unittest arguments]
       script_mode_e2e.py --list
"""
import os
import signal
import subprocess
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
        editor, proc = self.spliced("Editor", " [87% +]", script, "200")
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
        editor, proc = self.spliced("Editor", " x", script)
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


# Texts a script may put into the title, each beside a window that keeps its title in WM_NAME alone in a
# legacy type: the text shows once, stays as it is, and a stop gives back WM_NAME's own bytes and type.
LEGACY_TEXTS = {
    "en_dash": "  \u2013 87%",
    "em_dash": "  \u2014 87%",
    "bullet": "  \u2022 87%",
    "latin1": "  \u00e9t\u00e9 87%",
    "japanese": "  \u96fb\u6c60 87%",
}
# Texts no legacy type carries exactly: WM_NAME holds them as UTF-8 while they stay.
UTF8_ONLY = ("en_dash", "em_dash", "bullet")


class LegacyTitles(harness.Scenario):
    def legacy_windows(self):
        """id -> (own title as text, (type, bytes) of WM_NAME) of a STRING window (Latin-1), a COMPOUND_TEXT
        window (Latin-2) and xmessage, a real Xt program."""
        string_window = self.window("Caf\u00e9", wm_name_only=True, latin1=True)
        compound_window = self.window("compound", wm_name_only=True)
        compound_window.set_wm_name("COMPOUND_TEXT", b"\x1b-B\xa3\xf3d\xbc")
        xmessage = subprocess.Popen(["xmessage", "-title", "xm", "-buttons", "", "tavrel"], env=self.x.env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (xmessage.kill(), xmessage.wait()))
        xmessage_id = self.wait_for_window("^xm$")
        windows = {string_window.id: "Caf\u00e9", compound_window.id: "\u0141\u00f3d\u017a", xmessage_id: "xm"}
        return {wid: (title, self.wm_name(wid)) for wid, title in windows.items()}

    def activate(self, window_id):
        subprocess.run(["xdotool", "windowactivate", "--sync", window_id], env=self.x.env, timeout=harness.TIMEOUT)

    def check_text(self, name):
        text = LEGACY_TEXTS[name]
        script = os.path.join(self.tmp, "caption.krv")
        with open(script, "w", encoding="utf-8") as f:
            f.write("result := '%s';\n" % text)
        windows = self.legacy_windows()
        self.assertEqual(windows[next(iter(windows))][1], ("STRING", b"Caf\xe9"))
        proc = self.start(script, "100")
        for wid, (title, own) in windows.items():
            with self.subTest(window=title):
                self.activate(wid)
                first = harness.wait_for(lambda: (self.wm_name(wid) or ("", b""))[1].count(b"87%") == 1
                                         and self.wm_name(wid), what="the text in %s" % title)
                # Several intervals later the title is the same: nothing was spliced in a second time.
                for _ in range(8):
                    time.sleep(0.15)
                    self.assertEqual(self.wm_name(wid), first)
                type_name, data = first
                if name in UTF8_ONLY:
                    self.assertEqual(type_name, "UTF8_STRING")
                if type_name in ("UTF8_STRING", "STRING"):
                    self.assertEqual(data.decode("utf-8" if type_name == "UTF8_STRING" else "latin-1"), title + text)
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.finish(proc)[0], 0)
        for wid, (title, own) in windows.items():
            self.assertEqual(self.wm_name(wid), own, title)


def add_legacy_scenarios():
    for name in LEGACY_TEXTS:
        setattr(LegacyTitles, "test_" + name, lambda self, name=name: self.check_text(name))


add_legacy_scenarios()


if __name__ == "__main__":
    harness.main()
