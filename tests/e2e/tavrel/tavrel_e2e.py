#!/usr/bin/env python3
"""End-to-end scenarios: the real tavrel against a private Xvfb, with openbox and without a window
manager, a fixture power-supply tree and private configuration and runtime folders.

Usage: tavrel_e2e.py --tavrel PATH --window PATH --probe PATH --load PATH [unittest arguments, e.g. WithWindowManager.test_x]
       tavrel_e2e.py --list
"""
import os
import random
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import tavrel_harness as harness  # noqa: E402

BLOCK = "-"  # the probe's word for the program's own shared flag block
# Peak resident memory allowed to a copy whatever other clients put on their windows: generous, since
# a sanitizer build runs these scenarios too.
MAX_PEAK_RESIDENT_KIB = 64 * 1024


def peak_resident_kib(pid):
    """VmHWM of a process, in KiB."""
    with open("/proc/%d/status" % pid) as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))


class PropertyLoad:
    """The client that puts huge properties on windows (property_load.cpp); its windows live as long as it."""

    def __init__(self, env):
        self.proc = subprocess.Popen([harness.Programs.load], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def command(self, text):
        self.proc.stdin.write((text + "\n").encode())
        self.proc.stdin.flush()
        return self.proc.stdout.readline().decode().strip()

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=harness.TIMEOUT)
        self.proc.stdout.close()


class Scenario(harness.Scenario):
    def flags(self, display=None):
        """The shared flags of the copies on display (the scenario's server by default), as the probe
        prints them."""
        out = subprocess.run([harness.Programs.probe, BLOCK, "print"], env=self.env(display), capture_output=True,
                             text=True, timeout=harness.TIMEOUT)
        return out.stdout.strip()


class WithWindowManager(Scenario):
    def test_follows_power_and_focus_and_skips_excluded_windows(self):
        os.makedirs(os.path.join(self.config, "tavrel"))
        with open(os.path.join(self.config, "tavrel", "tavrel.tvx"), "w") as f:
            f.write("Secret\n")
        editor, first = self.spliced("Editor", "  - AC 87% Charging")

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

    def test_a_copy_started_after_kill_repairs_the_stale_text(self):
        editor, crashed = self.spliced("Editor", "  - AC 87% Charging")
        crashed.send_signal(signal.SIGKILL)
        crashed.wait(timeout=harness.TIMEOUT)
        self.assertEqual(editor.title(), "Editor  - AC 87% Charging")
        self.set_power(online=0, status="Discharging", capacity=45)
        second = self.start()
        self.expect_title(editor, "Editor  - DC 45%")
        self.stop_with_second_launch(second)
        self.assertEqual(editor.title(), "Editor")

    def test_a_title_grown_past_the_read_bound_keeps_no_text_after_a_stop(self):
        """The window sets WM_NAME to 2 MiB while our text is in both titles: the stop still takes the text
        out of _NET_WM_NAME, and leaves WM_NAME as the window set it."""
        editor, proc = self.spliced("Editor", "  - AC 87% Charging")
        huge = b"w" * (2 << 20)
        editor.set_wm_name("STRING", huge)
        self.stop_with_second_launch(proc)
        net, wm = editor.properties()
        self.assertEqual(net, "Editor")
        # The test window reads only the start of so long a property.
        self.assertTrue(len(wm) >= 256 * 1024 and wm == "w" * len(wm), "WM_NAME is %r..." % wm[:40])

    def test_string_typed_title_keeps_its_type_and_bytes(self):
        legacy = self.window("Caf\u00e9", wm_name_only=True, latin1=True)
        legacy.activate()
        first = self.start()
        self.expect_title(legacy, "Caf\u00e9  - AC 87% Charging")
        self.assertEqual(legacy.types(), (None, "STRING"))
        self.stop_with_second_launch(first)
        self.assertEqual(legacy.properties(), (None, "Caf\u00e9"))
        self.assertEqual(legacy.types(), (None, "STRING"))

    def test_a_title_set_twice_in_a_row_is_never_lost(self):
        """The window sets its title to A and up to 2 ms later to B, as terminals do, 200 times while the
        text is in it: each time the title ends as B with the text, and a stop gives back B exactly."""
        text = "  - AC 87% Charging"
        editor, proc = self.spliced("Start", text)
        rng = random.Random(20261216)
        lost = []
        for trial in range(200):
            # Past the interval since the last refresh, so that the first title is answered at once.
            time.sleep(0.12)
            first, second = "A%d" % trial, "B%d" % trial
            editor.set_title_twice(rng.randint(0, 2000), first, second)
            deadline = time.monotonic() + 2.0
            while editor.title() != second + text and time.monotonic() < deadline:
                time.sleep(0.005)
            if editor.title() != second + text:
                lost.append((trial, editor.title()))
                if len(lost) >= 5:
                    break
        self.assertEqual(lost, [], "titles lost")
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.finish(proc)[0], 0)
        self.assertEqual(editor.properties(), ("B199", "B199"))

    def test_a_title_set_in_two_requests_gets_the_text_again(self):
        """Toolkits set WM_NAME and then, in a request of its own, _NET_WM_NAME: the second one is answered
        when it comes, not an interval after the first. At an interval of a second, each new title is
        given half of it to show the text."""
        text = "  - AC 87% Charging"
        editor, proc = self.spliced("Start", text, "1000")
        for trial in range(3):
            # The first request then comes a whole interval after the last refresh.
            time.sleep(1.1)
            title = "Apart%d" % trial
            editor.set_title_apart(20000, title)
            harness.wait_for(lambda: editor.title() == title + text, timeout=0.5,
                             what="title %r (now %r)" % (title + text, editor.title()))
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.finish(proc), (0, ""))
        self.assertEqual(editor.properties(), ("Apart2", "Apart2"))

    def test_server_going_away_ends_with_an_error(self):
        editor, proc = self.spliced("Editor", "  - AC 87% Charging")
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
        editor, first = self.spliced("Editor", "  - AC 87% Charging")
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


    def test_options_answer_and_stop_only_when_asked(self):
        listing = os.path.join(self.config, "tavrel", "tavrel.tvx")
        # Nothing runs: each answers, and none starts the overlay.
        code, out, err = self.answer("--version")
        self.assertEqual((code, err), (0, ""))
        self.assertRegex(out, r"^tavrel \d+\.\d+\.\d+\n$")
        code, out, err = self.answer("--help")
        self.assertEqual((code, err), (0, ""))
        for word in (listing, "--stop", "--help", "--version"):
            self.assertIn(word, out)
        self.assertEqual(self.answer("--stop"), (0, "tavrel は実行されていません\n", ""))
        self.assertEqual(self.flags(), "stop=0 running=0")

        editor, first = self.spliced("Editor", "  - AC 87% Charging")
        # --help and --version, wherever they stand, neither stop the running copy nor start another.
        for args in (("--help",), ("500", "--version")):
            code, out, err = self.answer(*args)
            self.assertEqual((code, err), (0, ""), args)
            self.assertTrue(out, args)
            self.assertEqual(self.flags(), "stop=0 running=1", args)
        # --stop stops it, as a second launch does.
        self.assertEqual(self.answer("--stop"), (0, "", ""))
        self.assertEqual(self.finish(first)[0], 0)
        self.assertEqual(editor.title(), "Editor")

    def test_error_text_in_the_users_language(self):
        with open(self.config, "w") as f:  # a file where the configuration folder belongs
            f.write("x")
        listing = os.path.join(self.config, "tavrel", "tavrel.tvx")
        for locale, expected in (({"LANG": "en_US.UTF-8"}, "Cannot open the file [%s]" % listing),
                                 ({"LANGUAGE": "de:ja", "LANG": "ja_JP.UTF-8"}, "Cannot open the file [%s]" % listing),
                                 ({"LANG": "C.UTF-8"}, "ファイル[%s]を開けません" % listing),
                                 ({"LC_ALL": "ja_JP.UTF-8", "LANG": "en_US.UTF-8"}, "ファイル[%s]を開けません" % listing)):
            with self.subTest(locale=locale):
                proc = self.start(locale=locale)
                if self.error_box_companion_built():
                    self.answer_error_box(self.wait_for_window("^tavrel$"))
                code, err = self.finish(proc)
                self.assertEqual(code, 1)
                self.assertIn("tavrel: " + expected, err)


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

    def test_huge_titles_and_records_of_other_clients_cost_no_memory(self):
        """A 200 MiB title on the foreground window, and 256 windows carrying 1 MiB records of a foreign type
        and of ours with garbage: the records go, the title is left alone, another window is served, and
        the copy's peak resident memory stays small."""
        big = self.window("Big")
        other = self.window("Other")
        load = PropertyLoad(self.x.env)
        self.addCleanup(load.close)
        self.assertEqual(load.command("records 128 1024 STRING"), "ok")
        self.assertEqual(load.command("records 128 1024 _TAVREL_TITLE_RECORD"), "ok")
        self.assertEqual(load.command("title %s 200" % big.id), "ok")
        big.activate()
        # A sanitizer build holds freed blocks back for a while to catch late uses: not the program's memory.
        sanitizer = self.x.env.get("ASAN_OPTIONS")
        self.x.env["ASAN_OPTIONS"] = (sanitizer + ":" if sanitizer else "") + "quarantine_size_mb=0"
        proc = self.start()
        harness.wait_for(lambda: load.command("carrying") == "0", what="the records to be removed")
        # The copy has its first refreshes with the huge title in front, then serves another window,
        # and leaves it for the huge one again.
        time.sleep(2)
        other.activate()
        self.expect_title(other, "Other  - AC 87% Charging")
        big.activate()
        self.expect_title(other, "Other")
        time.sleep(1.5)
        self.assertIsNone(proc.poll())
        self.assertEqual(load.command("length " + big.id), str(200 << 20))
        peak = peak_resident_kib(proc.pid)
        print("peak resident memory of tavrel: %d KiB" % peak, file=sys.stderr)
        self.assertLess(peak, MAX_PEAK_RESIDENT_KIB)
        self.stop_with_second_launch(proc, display="")

    def test_no_display_ends_before_running(self):
        missing = ":%d" % (4000 + os.getpid() % 1000)
        # Another user of that display's shared block keeps it alive, so a running flag set by mistake
        # would stay.
        holder = subprocess.Popen([harness.Programs.probe, BLOCK, "hold"], env=self.env(missing),
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(holder.stdout.readline().strip(), "ready")
            code, err = self.finish(self.start(display=missing))
            self.assertEqual(code, 1)
            self.assertIn(missing, err)
            self.assertEqual(self.flags(missing), "stop=0 running=0")
        finally:
            holder.stdin.close()
            holder.wait(timeout=harness.TIMEOUT)
            holder.stdout.close()


class TwoDisplays(Scenario):
    def test_one_copy_per_display_and_a_launch_stops_only_its_own(self):
        other = self.another_server()
        first_window = self.window("First")
        second_window = self.window("Second", server=other)
        first = self.start()
        second = self.start(display=other.display)
        self.expect_title(first_window, "First  - AC 87% Charging")
        self.expect_title(second_window, "Second  - AC 87% Charging")

        # A launch on the second display, spelled with its transport and screen, stops the copy there.
        self.assertEqual(self.finish(self.start(display="unix" + other.display + ".0")), (0, ""))
        self.assertEqual(self.finish(second)[0], 0)
        self.assertEqual(second_window.title(), "Second")
        # The first copy was not asked and runs on.
        self.assertEqual(self.flags(), "stop=0 running=1")
        self.set_power(online=0, status="Discharging", capacity=45)
        self.expect_title(first_window, "First  - DC 45%")

        # Without a display a launch stops the copies of every display.
        again = self.start(display=other.display)
        self.expect_title(second_window, "Second  - DC 45%")
        self.assertEqual(self.finish(self.start(display="")), (0, ""))
        self.assertEqual(self.finish(first)[0], 0)
        self.assertEqual(self.finish(again)[0], 0)
        self.assertEqual([first_window.title(), second_window.title()], ["First", "Second"])


class RealWindow:
    """A real program's window, looked at with xprop and activated with xdotool."""

    def __init__(self, scenario, proc, window_id):
        self.scenario = scenario
        self.proc = proc
        self.id = window_id

    def properties(self):
        """{property: text} of _NET_WM_NAME and WM_NAME, for those the window has, and "ours" for the
        record."""
        out = subprocess.run(["xprop", "-id", self.id, "_NET_WM_NAME", "WM_NAME", "_TAVREL_TITLE_RECORD"],
                             env=self.scenario.x.env, capture_output=True, text=True, timeout=harness.TIMEOUT).stdout
        found = {}
        for line in out.splitlines():
            if " = " in line:
                name, value = line.split(" = ", 1)
                name = name.split("(")[0]
                found[name] = "ours" if name == "_TAVREL_TITLE_RECORD" else value.strip('"')
        return found

    def activate(self):
        """Activates the window and waits until it is the active one (a window manager may not have taken
        it on yet)."""
        env = self.scenario.x.env

        def attempt():
            subprocess.run(["xdotool", "windowactivate", self.id], env=env, capture_output=True, timeout=harness.TIMEOUT)
            return harness.wait_for_quietly(
                lambda: subprocess.run(["xdotool", "getactivewindow"], env=env, capture_output=True, text=True,
                                       timeout=harness.TIMEOUT).stdout.strip() == self.id, 1.0)
        harness.wait_for(attempt, what="window %s to become active" % self.id)

    def close(self):
        self.proc.kill()
        self.proc.wait()


class Xterm(RealWindow):
    """A real xterm whose title is set through its terminal, as a shell's prompt sets it (OSC 2). Like
    every xterm it writes WM_NAME only when the title differs from the one it last set there, and
    _NET_WM_NAME every time."""

    def __init__(self, scenario, title):
        self.pipe = os.path.join(scenario.tmp, "xterm-%s" % title)
        os.mkfifo(self.pipe)
        # In a UTF-8 locale, where xterm writes _NET_WM_NAME beside WM_NAME.
        env = dict(scenario.x.env, LANG="C.UTF-8")
        proc = subprocess.Popen(["xterm", "-T", title, "-e", "sh", "-c", 'while :; do cat "$0"; done', self.pipe],
                                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        super().__init__(scenario, proc, scenario.wait_for_window("^%s$" % title))

    def retitle(self, text):
        with open(self.pipe, "w") as f:
            f.write("\033]2;%s\007" % text)


class GtkWindow(RealWindow):
    """A real GTK 3 window (gtk_window.py), run by the system's Python, which has the GTK bindings."""
    SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk_window.py")

    def __init__(self, scenario, title):
        proc = subprocess.Popen(["/usr/bin/python3", self.SCRIPT, title], env=dict(scenario.x.env, LANG="C.UTF-8"),
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = proc.stdout.readline().decode()
        if not line.startswith("window "):
            proc.kill()
            raise RuntimeError("GTK window did not start")
        super().__init__(scenario, proc, line.split()[1])

    def retitle(self, text):
        self.proc.stdin.write(("title %s\n" % text).encode())
        self.proc.stdin.flush()
        self.proc.stdout.readline()


class RealPrograms(Scenario):
    """Real programs' own ways of setting their titles, under openbox."""

    def xterm(self, title):
        term = Xterm(self, title)
        self.addCleanup(term.close)
        # Titled once through the terminal, so that it has _NET_WM_NAME as well.
        term.retitle(title)
        harness.wait_for(lambda: term.properties().get("_NET_WM_NAME") == title, what="xterm's _NET_WM_NAME")
        return term

    def test_xterm_setting_its_title_again_as_the_focus_leaves(self):
        """xterm sets the title it had: only _NET_WM_NAME is written, and the focus moves on before the
        running copy looks again (held stopped meanwhile). Our text must leave WM_NAME too."""
        text = "  - AC 87% Charging"
        other = self.window("Other")
        term = self.xterm("Term")
        term.activate()
        proc = self.start()
        spliced = {"_NET_WM_NAME": "Term" + text, "WM_NAME": "Term" + text, "_TAVREL_TITLE_RECORD": "ours"}
        harness.wait_for(lambda: term.properties() == spliced, what="the text in both of xterm's titles")
        proc.send_signal(signal.SIGSTOP)
        term.retitle("Term")
        harness.wait_for(lambda: term.properties().get("_NET_WM_NAME") == "Term", what="xterm's retitle")
        other.activate()
        proc.send_signal(signal.SIGCONT)
        self.expect_title(other, "Other" + text)
        harness.wait_for_quietly(lambda: "_TAVREL_TITLE_RECORD" not in term.properties(), 2.0)
        self.assertEqual(term.properties(), {"_NET_WM_NAME": "Term", "WM_NAME": "Term"})
        self.stop_with_second_launch(proc)
        self.assertEqual(term.properties(), {"_NET_WM_NAME": "Term", "WM_NAME": "Term"})

    def test_gtk_retitle_then_a_quick_switch(self):
        """A GTK 3 window retitles itself (both properties, each its own request) and the focus moves on
        before the running copy looks again (held stopped meanwhile): the titles are its own, and no
        record is left on it."""
        text = "  - AC 87% Charging"
        other = self.window("Other")
        doc = GtkWindow(self, "Doc")
        self.addCleanup(doc.close)
        doc.activate()
        proc = self.start()
        spliced = {"_NET_WM_NAME": "Doc" + text, "WM_NAME": "Doc" + text, "_TAVREL_TITLE_RECORD": "ours"}
        harness.wait_for(lambda: doc.properties() == spliced, what="the text in both of the GTK window's titles")
        proc.send_signal(signal.SIGSTOP)
        doc.retitle("Doc 2")
        harness.wait_for(lambda: doc.properties() == {"_NET_WM_NAME": "Doc 2", "WM_NAME": "Doc 2",
                                                      "_TAVREL_TITLE_RECORD": "ours"}, what="the GTK retitle")
        other.activate()
        proc.send_signal(signal.SIGCONT)
        self.expect_title(other, "Other" + text)
        harness.wait_for_quietly(lambda: "_TAVREL_TITLE_RECORD" not in doc.properties(), 2.0)
        self.assertEqual(doc.properties(), {"_NET_WM_NAME": "Doc 2", "WM_NAME": "Doc 2"})
        self.stop_with_second_launch(proc)
        self.assertEqual(doc.properties(), {"_NET_WM_NAME": "Doc 2", "WM_NAME": "Doc 2"})

    def test_xterm_setting_its_title_again_after_a_crash(self):
        """After kill -9 xterm sets the title it had (only _NET_WM_NAME); the next copy's repair gives
        WM_NAME back, so that nothing of the crashed copy's text is left once the next one stops."""
        text = "  - AC 87% Charging"
        term = self.xterm("Term")
        term.activate()
        crashed = self.start()
        harness.wait_for(lambda: term.properties().get("WM_NAME") == "Term" + text, what="the text in WM_NAME")
        crashed.send_signal(signal.SIGKILL)
        crashed.wait(timeout=harness.TIMEOUT)
        term.retitle("Term")
        harness.wait_for(lambda: term.properties().get("_NET_WM_NAME") == "Term", what="xterm's retitle")
        self.set_power(online=0, status="Discharging", capacity=45)
        second = self.start()
        harness.wait_for(lambda: term.properties().get("_NET_WM_NAME") == "Term  - DC 45%", what="the next copy")
        self.stop_with_second_launch(second)
        self.assertEqual(term.properties(), {"_NET_WM_NAME": "Term", "WM_NAME": "Term"})

if __name__ == "__main__":
    harness.main()
