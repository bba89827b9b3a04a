#!/usr/bin/env python3
"""End-to-end: one copy per display, for certain, under a private Xvfb with openbox. Launches made at the
same moment never give two copies, and the one that lost the claim stops the other; a --stop launch made
while a copy is still starting stops it instead of saying that none runs; and the claim file's contents
never make a launch signal anybody.

Usage: one_copy_e2e.py --tavrel PATH --window PATH [unittest arguments]
       one_copy_e2e.py --list
"""
import fcntl
import os
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import tavrel_harness as harness  # noqa: E402

TEXT = "  - AC 87% Charging"
TRIALS = 20
NOT_RUNNING = "tavrel は実行されていません\n"


def claim_holder(path):
    """The process id holding the claim file's lock, or 0 when none does (or the file is missing)."""
    try:
        fd = os.open(path, os.O_RDWR)
    except FileNotFoundError:
        return 0
    try:
        # struct flock: l_type, l_whence (short), l_start, l_len (off_t), l_pid (int), padded.
        query = struct.pack("hhqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 0, 1, 0)
        l_type, _, _, _, l_pid = struct.unpack("hhqqi4x", fcntl.fcntl(fd, fcntl.F_GETLK, query))
        return 0 if l_type == fcntl.F_UNLCK else l_pid
    finally:
        os.close(fd)


class HeldDisplay:
    """A display that accepts connections but answers nothing until released, then passes every byte
    on to the real server: a copy that connects to it is held in its start-up for as long as the test
    wants. It takes a free display number beside the real one."""

    def __init__(self, real_display):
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
        self.connected = threading.Event()
        self.threads = []
        accept = threading.Thread(target=self._accept, daemon=True)
        accept.start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            self.connected.set()
            t = threading.Thread(target=self._serve, args=(client,), daemon=True)
            t.start()
            self.threads.append(t)

    def _serve(self, client):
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


class OneCopy(harness.Scenario):
    def claim_path(self, display):
        """The claim file of display's copies: the block's name in the runtime folder, then ".claim"."""
        return os.path.join(self.runtime, "Zuvozur Useing Memory Area@" + display + ".claim")

    def copies(self):
        """The ids of tavrel processes of this scenario still alive."""
        return [p.pid for p, _ in self.launches if p.poll() is None]

    def test_launches_made_together_never_give_two_copies(self):
        editor = self.window("Editor")
        editor.activate()
        claim = self.claim_path(self.x.display)
        for trial in range(TRIALS):
            with self.subTest(trial=trial):
                deadline = time.monotonic() + harness.TIMEOUT
                first = self.start()
                second = self.start()
                pair = {first.pid, second.pid}
                # Until both have ended: the claim is theirs, and the title never carries the text twice.
                while first.poll() is None or second.poll() is None:
                    holder = claim_holder(claim)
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
                self.assertEqual(claim_holder(claim), 0)

    def test_stop_during_start_up_stops_the_starting_copy(self):
        editor = self.window("Editor")
        editor.activate()
        held = HeldDisplay(self.x.display)
        try:
            starting = self.start(display=held.display)
            # The copy holds the claim and waits for its display: it has not set its running flag yet.
            harness.wait_for(lambda: held.connected.is_set() and claim_holder(self.claim_path(held.display)) == starting.pid,
                             what="the starting copy to claim and connect")
            env = self.env(held.display)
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

    def test_a_claim_file_never_makes_a_launch_signal_anybody(self):
        """The claim file of a copy that died, naming a process that now has another use (a sleep of the
        same user): neither a --stop nor a starting launch signals that process."""
        editor = self.window("Editor")
        editor.activate()
        bystander = subprocess.Popen(["sleep", "600"])
        try:
            claim = self.claim_path(self.x.display)
            for contents in (str(bystander.pid), "%d\n" % bystander.pid, struct.pack("i", bystander.pid)):
                with open(claim, "wb") as f:
                    f.write(contents if isinstance(contents, bytes) else contents.encode())
                os.chmod(claim, 0o600)
                self.assertEqual(self.answer("--stop"), (0, NOT_RUNNING, ""))
                copy = self.start()
                self.expect_title(editor, "Editor" + TEXT)
                self.stop_with_second_launch(copy)
                self.assertEqual(editor.title(), "Editor")
                self.assertIsNone(bystander.poll(), "the bystander was signalled")
        finally:
            bystander.kill()
            bystander.wait()

    def test_a_look_signal_without_a_stop_request_changes_nothing(self):
        """The look signal only asks the copy to read its block; the stop request there decides."""
        editor, copy = self.spliced("Editor", TEXT)
        claim = self.claim_path(self.x.display)
        self.assertEqual(claim_holder(claim), copy.pid)
        # A look signal alone, with no stop request, changes nothing.
        os.kill(copy.pid, signal.SIGUSR1)
        time.sleep(0.5)
        self.assertIsNone(copy.poll())
        self.assertEqual(editor.title(), "Editor" + TEXT)
        self.stop_with_second_launch(copy)
        self.assertEqual(editor.title(), "Editor")


if __name__ == "__main__":
    harness.main()
