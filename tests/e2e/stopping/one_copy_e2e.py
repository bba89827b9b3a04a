#!/usr/bin/env python3
"""End-to-end: one copy per display, for certain, under a private Xvfb with openbox. Launches made at the
same moment never give two copies, and the one that lost the claim stops the other; a --stop launch made
while a copy is still starting stops it instead of saying that none runs; and a look signal alone changes
nothing.

Usage: one_copy_e2e.py --tavrel PATH --window PATH --selection PATH [unittest arguments]
       one_copy_e2e.py --list
"""
import os
import signal
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import tavrel_harness as harness  # noqa: E402
from display_claim_e2e import ClaimScenario  # noqa: E402

TEXT = "  - AC 87% Charging"
TRIALS = 20
NOT_RUNNING = "tavrel は実行されていません\n"


class HeldDisplay:
    """A display that passes its first `passed` connections on to the real server at once and holds the
    later ones, answering nothing until released, then passes every byte on: a copy that connects to it
    is held in its start-up for as long as the test wants. It takes a free display number beside the
    real one."""

    def __init__(self, real_display, passed=0):
        self.real = "/tmp/.X11-unix/X" + real_display.lstrip(":").split(".")[0]
        number = int(real_display.lstrip(":").split(".")[0]) + 100
        while os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists("/tmp/.X%d-lock" % number):
            number += 1
        self.path = "/tmp/.X11-unix/X%d" % number
        self.display = ":%d" % number
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(8)
        self.released = threading.Event()
        self.connected = threading.Event()  # a held connection came
        self.passed = passed
        self.threads = []
        accept = threading.Thread(target=self._accept, daemon=True)
        accept.start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            held = self.passed == 0
            if held:
                self.connected.set()
            else:
                self.passed -= 1
            t = threading.Thread(target=self._serve, args=(client, held), daemon=True)
            t.start()
            self.threads.append(t)

    def _serve(self, client, held):
        if held:
            self.released.wait()
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.connect(self.real)

        def pump(source, sink):
            try:
                while True:
                    data = source.recv(65536)
                    if not data:
                        break
                    sink.sendall(data)
            except OSError:
                pass
            for s in (source, sink):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

        back = threading.Thread(target=pump, args=(server, client), daemon=True)
        back.start()
        pump(client, server)
        back.join()
        client.close()
        server.close()

    def release(self):
        self.released.set()

    def close(self):
        self.released.set()
        self.listener.close()
        try:
            os.unlink(self.path)
        except OSError:
            pass


class OneCopy(ClaimScenario):
    def copies(self):
        """The ids of tavrel processes of this scenario still alive."""
        return [p.pid for p, _ in self.launches if p.poll() is None]

    def test_launches_made_together_never_give_two_copies(self):
        editor = self.window("Editor")
        editor.activate()
        for trial in range(TRIALS):
            with self.subTest(trial=trial):
                deadline = time.monotonic() + harness.TIMEOUT
                first = self.start()
                second = self.start()
                pair = {first.pid, second.pid}
                # Until both have ended: the claim is theirs, and the title never carries the text twice.
                while first.poll() is None or second.poll() is None:
                    holder = self.selections.owner_pid()
                    self.assertIn(holder, pair | {0})
                    title = editor.title()
                    self.assertLessEqual(title.count(TEXT.strip()), 1, title)
                    if time.monotonic() > deadline:
                        self.fail("the launches of trial %d did not end: %r" % (trial, self.copies()))
                    time.sleep(0.01)
                # The one that lost the claim stopped the other.
                self.assertEqual(self.finish(first), (0, ""))
                self.assertEqual(self.finish(second), (0, ""))
                self.assertEqual(editor.title(), "Editor")
                self.assertEqual(self.selections.owner_pid(), 0)

    def test_stop_during_start_up_stops_the_starting_copy(self):
        editor = self.window("Editor")
        editor.activate()
        # The claim's connection passes, the desktop's is held.
        held = HeldDisplay(self.x.display, passed=1)
        try:
            starting = self.start(display=held.display)
            # The copy holds the claim and waits for its display: it has not set its running flag yet.
            harness.wait_for(lambda: held.connected.is_set() and self.selections.owner_pid() == starting.pid,
                             what="the starting copy to claim and connect")
            env = self.env()
            done = subprocess.run([harness.Programs.tavrel, "--stop"], env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=harness.TIMEOUT)
            self.assertEqual((done.returncode, done.stdout.decode(), done.stderr.decode()), (0, "", ""))
            self.assertIsNone(starting.poll())
            held.release()
            self.assertEqual(self.finish(starting), (0, ""))
            self.assertEqual(editor.title(), "Editor")
            # Nothing runs now.
            done = subprocess.run([harness.Programs.tavrel, "--stop"], env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=harness.TIMEOUT)
            self.assertEqual((done.returncode, done.stdout.decode()), (0, NOT_RUNNING))
        finally:
            held.close()

    def test_a_look_signal_without_a_stop_request_changes_nothing(self):
        """The look signal only asks the copy to read its block; the stop request there decides."""
        editor, copy = self.spliced("Editor", TEXT)
        self.assertEqual(self.selections.owner_pid(), copy.pid)
        # A look signal alone, with no stop request, changes nothing.
        os.kill(copy.pid, signal.SIGUSR1)
        time.sleep(0.5)
        self.assertIsNone(copy.poll())
        self.assertEqual(editor.title(), "Editor" + TEXT)
        self.stop_with_second_launch(copy)
        self.assertEqual(editor.title(), "Editor")


if __name__ == "__main__":
    harness.main()
