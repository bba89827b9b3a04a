#!/usr/bin/env python3
"""End-to-end: the claim of one copy per display belongs to the display, under a private Xvfb with openbox.
Launches from different environments (one with XDG_RUNTIME_DIR, one without it and with another TMPDIR)
are one copy: a second launch stops the first and --stop from either finds it; a folder someone else made
where a predictable private folder would go stops neither a start nor a stop; a selection held by a client
that is not tavrel ends a launch with a message naming it, and changes nothing.

Usage: display_claim_e2e.py --tavrel PATH --window PATH --selection PATH [unittest arguments]
       display_claim_e2e.py --list
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import tavrel_harness as harness  # noqa: E402

TEXT = "  - AC 87% Charging"
NOT_RUNNING = "tavrel は実行されていません\n"
SELECTION = "_TAVREL_S0"
# A user id no account of the machine has: the owner of a folder someone else made.
STRANGER = 54321


class Selections:
    """The selection client (selection_client.cpp) on a display, answering a line per command."""

    def __init__(self, env):
        self.proc = subprocess.Popen([harness.Programs.selection], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)

    def command(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip()

    def owner_pid(self, name=SELECTION):
        """The process id the owner's mark names; 0 when the selection has no owner (or no mark)."""
        answer = self.command("owner " + name)
        return 0 if answer == "none" else int(answer.split()[1])

    def close(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        self.proc.wait(timeout=harness.TIMEOUT)
        self.proc.stdout.close()


class ClaimScenario(harness.Scenario):
    def setUp(self):
        super().setUp()
        self.selections = Selections(self.x.env)

    def tearDown(self):
        super().tearDown()
        self.selections.close()

    def bare_env(self, tmpdir):
        """A launch's environment as su, cron or a plain shell give it: no XDG_RUNTIME_DIR, its own TMPDIR."""
        env = self.env()
        del env["XDG_RUNTIME_DIR"]
        env["TMPDIR"] = tmpdir
        return env

    def launch(self, env, *args):
        err = tempfile.TemporaryFile(dir=self.tmp)
        proc = subprocess.Popen([harness.Programs.tavrel, *args], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=err)
        self.launches.append((proc, err))
        return proc

    def answer_in(self, env, *args):
        done = subprocess.run([harness.Programs.tavrel, *args], env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=harness.TIMEOUT)
        return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")


class DisplayClaim(ClaimScenario):
    def test_launches_from_two_environments_are_one_copy(self):
        editor = self.window("Editor")
        editor.activate()
        other_tmp = os.path.join(self.tmp, "other-tmp")
        os.makedirs(other_tmp)
        envs = {"session": self.env(), "bare": self.bare_env(other_tmp)}
        for first, second in (("session", "bare"), ("bare", "session")):
            with self.subTest(first=first, second=second):
                copy = self.launch(envs[first])
                self.expect_title(editor, "Editor" + TEXT)
                # A launch from the other environment stops the copy, and ends.
                self.assertEqual(self.finish(self.launch(envs[second])), (0, ""))
                self.assertEqual(self.finish(copy), (0, ""))
                self.assertEqual(editor.title(), "Editor")
                # --stop from the other environment finds a copy; then it says that none runs.
                copy = self.launch(envs[first])
                self.expect_title(editor, "Editor" + TEXT)
                self.assertEqual(self.answer_in(envs[second], "--stop"), (0, "", ""))
                self.assertEqual(self.finish(copy), (0, ""))
                self.assertEqual(editor.title(), "Editor")
                self.assertEqual(self.answer_in(envs[first], "--stop"), (0, NOT_RUNNING, ""))

    def test_a_folder_someone_else_made_stops_neither_start_nor_stop(self):
        """tavrel-<uid> under TMPDIR, the name a launch without XDG_RUNTIME_DIR would pick, made first by
        another user, or by the user but open to others."""
        if os.geteuid() != 0:
            self.skipTest("a folder of another user needs root to make")
        editor = self.window("Editor")
        editor.activate()
        tmpdir = os.path.join(self.tmp, "shared-tmp")
        os.makedirs(tmpdir)
        os.chmod(tmpdir, 0o1777)
        squatted = os.path.join(tmpdir, "tavrel-%d" % os.geteuid())
        env = self.bare_env(tmpdir)
        for owner, mode in ((STRANGER, 0o700), (STRANGER, 0o777), (os.geteuid(), 0o777)):
            with self.subTest(owner=owner, mode=oct(mode)):
                shutil.rmtree(squatted, ignore_errors=True)
                os.mkdir(squatted)
                os.chown(squatted, owner, owner)
                os.chmod(squatted, mode)
                copy = self.launch(env)
                self.expect_title(editor, "Editor" + TEXT)
                self.assertEqual(self.answer_in(env, "--stop"), (0, "", ""))
                self.assertEqual(self.finish(copy), (0, ""))
                copy = self.launch(env)
                self.expect_title(editor, "Editor" + TEXT)
                self.stop_with_second_launch_in(env, copy)
                self.assertEqual(editor.title(), "Editor")
                self.assertEqual(os.listdir(squatted), [])

    def stop_with_second_launch_in(self, env, copy):
        self.assertEqual(self.finish(self.launch(env)), (0, ""))
        self.assertEqual(self.finish(copy), (0, ""))

    def test_the_claim_goes_with_its_connection(self):
        """A copy killed outright leaves no claim behind; a copy whose claim's connection the server ends
        takes its text out and ends, and the display is free for the next one."""
        editor = self.window("Editor")
        editor.activate()
        copy = self.launch(self.env())
        self.expect_title(editor, "Editor" + TEXT)
        copy.kill()
        copy.wait(timeout=harness.TIMEOUT)
        harness.wait_for(lambda: self.selections.owner_pid() == 0, what="the killed copy's claim to go")
        copy = self.launch(self.env())
        # The killed copy's text is taken out by the next copy's repair, then the next copy splices.
        self.expect_title(editor, "Editor" + TEXT)
        harness.wait_for(lambda: self.selections.owner_pid() == copy.pid, what="the new copy's claim")
        # A client asking for the claim's contents is told at once that there are none.
        self.assertEqual(self.selections.command("convert " + SELECTION), "refused")
        self.assertEqual(self.selections.command("kill " + SELECTION), "ok")
        self.assertEqual(self.finish(copy), (0, ""))
        self.assertEqual(editor.title(), "Editor")
        again = self.launch(self.env())
        self.expect_title(editor, "Editor" + TEXT)
        self.assertEqual(self.answer_in(self.env(), "--stop"), (0, "", ""))
        self.assertEqual(self.finish(again), (0, ""))

    def test_a_selection_held_by_another_client_ends_a_launch_with_its_name(self):
        editor = self.window("Editor")
        editor.activate()
        self.assertEqual(self.selections.command("take " + SELECTION), "ok")
        owner = self.selections.command("owner " + SELECTION).split()[0]
        for args in ((), ("--stop",)):
            with self.subTest(args=args):
                launch = self.launch(self.env(), *args)
                if self.error_box_companion_built():
                    self.answer_error_box(self.wait_for_window("^tavrel$"))
                code, err = self.finish(launch)
                self.assertEqual(code, 1, err)
                self.assertIn(SELECTION, err)
                self.assertIn(owner, err)
                self.assertIn(self.x.display, err)
                # Nothing changed: the title, and the selection's owner.
                self.assertEqual(editor.title(), "Editor")
                self.assertEqual(self.selections.command("owner " + SELECTION).split()[0], owner)


if __name__ == "__main__":
    harness.main()
