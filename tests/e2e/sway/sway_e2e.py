"""End-to-end scenarios under a real headless sway: the real tavrel serves a native Wayland window (foot)
and an XWayland window (xterm) alike. sway's IPC never says what a title bar shows, so the bars are
compared as a person sees them: a screenshot (grim) of the bar beside the bar of a window whose own title
is the text expected, pixel for pixel, next to tavrel's own record of the windows it formatted.

sway refuses to run as root: run as root, each scenario makes a throwaway user and runs sway, the clients
and tavrel as that user, with a private XDG_RUNTIME_DIR.

Usage: sway_e2e.py --tavrel PATH --window PATH [unittest arguments]
       sway_e2e.py --list
"""
import json
import os
import pwd
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import tavrel_harness as harness  # noqa: E402
from tavrel_harness import Programs, wait_for, wait_for_quietly  # noqa: E402

TIMEOUT = harness.TIMEOUT
TEXT = "  - AC 87% Charging"  # the default text for the fixture power tree
# Focused and unfocused bars in one colour, so that the bars of two windows compare; and a variable, so
# that a "$x" in our text shows whether the command's "$" is taken literally.
SWAY_CONFIG = """font {font}
default_border normal
set $x VARIABLE
xwayland enable
"""
ONE_COLOUR = """client.focused #333333 #333333 #ffffff #333333 #333333
client.focused_inactive #333333 #333333 #ffffff #333333 #333333
client.unfocused #333333 #333333 #ffffff #333333 #333333
"""
# A client whose title follows the lines written to its FIFO (the escape sequence that sets a terminal's
# title), so that the window renames itself at the scenario's word.
RETITLE = 'while IFS= read -r t; do printf "\\033]2;%s\\007" "$t"; done < "$1"'


def tavrel_env(sway, home):
    """The environment of a tavrel under sway: a made-up power supply under home (mains online, battery
    charging at 87%), its configuration folder there too, and English messages."""
    power = os.path.join(home, "power")
    for name, files in (("AC", {"type": "Mains", "online": 1}),
                        ("BAT0", {"type": "Battery", "status": "Charging", "capacity": 87})):
        os.makedirs(os.path.join(power, name), exist_ok=True)
        for file, value in files.items():
            with open(os.path.join(power, name, file), "w") as f:
                f.write("%s\n" % value)
    config = os.path.join(home, "config")
    os.makedirs(os.path.join(config, "tavrel"), exist_ok=True)
    for folder in (config, os.path.join(config, "tavrel")):
        sway.user.own(folder)
    return dict(sway.env, TAVREL_POWER_SUPPLY_DIR=power, XDG_CONFIG_HOME=config, LANG="en_US.UTF-8")


class ThrowawayUser:
    """A user of its own for sway when the tests run as root; else the caller itself."""
    made_so_far = 0

    def __init__(self):
        self.made = None
        if os.geteuid() != 0:
            self.uid, self.gid = os.getuid(), os.getgid()
            return
        ThrowawayUser.made_so_far += 1
        name = "tavrel-s%d-%d" % (os.getpid(), ThrowawayUser.made_so_far)
        subprocess.run(["useradd", "--no-create-home", "--system", "--shell", "/usr/sbin/nologin", name],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.made = name
        entry = pwd.getpwnam(name)
        self.uid, self.gid = entry.pw_uid, entry.pw_gid

    def command(self, args):
        """args run as this user."""
        if self.made is None:
            return list(args)
        return ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid, "--clear-groups", *args]

    def own(self, path):
        if self.made is not None:
            os.chown(path, self.uid, self.gid)

    def close(self):
        if self.made is not None:
            # Forced: a client of sway's may still be on its way out.
            subprocess.run(["userdel", "--force", self.made], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def ipc(sock_path, kind, payload=b""):
    """One request over sway's IPC; the reply's JSON."""
    with socket.socket(socket.AF_UNIX) as s:
        s.settimeout(TIMEOUT)
        s.connect(sock_path)
        s.sendall(b"i3-ipc" + struct.pack("=II", len(payload), kind) + payload)
        header = b""
        while len(header) < 14:
            chunk = s.recv(14 - len(header))
            if not chunk:
                raise RuntimeError("sway closed the connection")
            header += chunk
        length, _ = struct.unpack("=II", header[6:])
        body = b""
        while len(body) < length:
            chunk = s.recv(length - len(body))
            if not chunk:
                raise RuntimeError("sway closed the connection")
            body += chunk
    return json.loads(body)


def read_ppm(path):
    """(width, height, rows of RGB bytes) of a binary PPM."""
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    width, height = int(fields[1]), int(fields[2])
    return width, height, [data[at + y * width * 3: at + (y + 1) * width * 3] for y in range(height)]


class HeadlessSway:
    """A headless sway of user's, with its own runtime folder under home; its bars in one colour, focused
    or not, unless sway's own colours are asked for."""

    def __init__(self, user, home, markup=False, own_colours=False):
        self.user = user
        self.home = home
        self.runtime = os.path.join(home, "run")
        os.makedirs(self.runtime, mode=0o700)
        user.own(self.runtime)
        self.config = os.path.join(home, "sway.config")
        with open(self.config, "w") as f:
            f.write(SWAY_CONFIG.format(font="pango:monospace 10" if markup else "monospace 10"))
            if not own_colours:
                f.write(ONE_COLOUR)
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "XDG_RUNTIME_DIR": self.runtime,
                    "LANG": "C.UTF-8",
                    "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
        self.env.update({k: v for k, v in os.environ.items() if k in harness.SANITIZER_OPTIONS})
        self.log = open(os.path.join(home, "sway.log"), "wb")
        self.proc = subprocess.Popen(user.command(["sway", "-c", self.config]), env=self.env, cwd=home,
                                     stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        try:
            self.socket = wait_for(self._socket, what="sway's socket")
            wait_for(lambda: self._answers(), what="sway to answer")
        except Exception:
            self.close()
            raise
        self.env.update(SWAYSOCK=self.socket, WAYLAND_DISPLAY="wayland-1")
        self.shots = 0

    def _socket(self):
        if self.proc.poll() is not None:
            self.log.flush()
            with open(self.log.name, errors="replace") as log:
                raise RuntimeError("sway ended: " + log.read()[-2000:])
        names = [n for n in os.listdir(self.runtime) if n.startswith("sway-ipc.")]
        return os.path.join(self.runtime, names[0]) if names else None

    def _answers(self):
        try:
            return ipc(self.socket, 7)["major"] >= 1
        except OSError:
            return False

    def command(self, text):
        return ipc(self.socket, 0, text.encode())

    def tree(self):
        return ipc(self.socket, 4)

    def windows(self):
        """{con_id: node} of every window."""
        found = {}

        def walk(node):
            if "shell" in node:
                found[node["id"]] = node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.tree())
        return found

    def focused(self):
        return next((i for i, n in self.windows().items() if n.get("focused")), None)

    def bar(self, con_id):
        """The title bar of the window con_id, as rows of pixels."""
        node = self.windows()[con_id]
        rect, deco = node["rect"], node["deco_rect"]
        self.shots += 1
        path = os.path.join(self.home, "shot%d.ppm" % self.shots)
        subprocess.run(self.user.command(["grim", "-t", "ppm", path]), env=self.env, check=True, timeout=TIMEOUT)
        _, _, rows = read_ppm(path)
        os.unlink(path)
        top = rect["y"] - deco["height"]
        return [row[rect["x"] * 3:(rect["x"] + rect["width"]) * 3] for row in rows[top:rect["y"]]]

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


class Client:
    """A terminal of sway's (foot on Wayland, xterm on XWayland) that renames itself when told."""

    def __init__(self, sway, kind, title):
        self.sway = sway
        self.fifo = os.path.join(sway.home, "title-%s-%d" % (kind, len(os.listdir(sway.home))))
        os.mkfifo(self.fifo)
        sway.user.own(self.fifo)
        script = os.path.join(sway.home, "retitle.sh")
        with open(script, "w") as f:
            f.write(RETITLE + "\n")
        os.chmod(script, 0o755)
        before = set(sway.windows())
        # Started by sway itself, so that it gets sway's WAYLAND_DISPLAY and XWayland's DISPLAY.
        terminal = "foot --title '%s'" % title if kind == "foot" else "xterm -T '%s'" % title
        flag = "" if kind == "foot" else "-e"
        sway.command("exec %s %s sh %s %s" % (terminal, flag, script, self.fifo))
        self.writer = os.open(self.fifo, os.O_RDWR)
        self.id = wait_for(lambda: next(iter(set(sway.windows()) - before), None), what="the %s window" % kind)
        # A window is in the tree before sway has laid it out: until then it has no title bar to look at.
        wait_for(lambda: self._laid_out(title), what="the %s window laid out with its title" % kind)

    def _laid_out(self, title):
        node = self.sway.windows().get(self.id, {})
        return node.get("name") == title and node.get("deco_rect", {}).get("height", 0) > 0 \
            and node.get("rect", {}).get("width", 0) > 0

    def own_title(self):
        return self.sway.windows()[self.id]["name"]

    def rename(self, title):
        os.write(self.writer, (title + "\n").encode())
        wait_for(lambda: self.own_title() == title, what="own title %r (now %r)" % (title, self.own_title()))

    def focus(self):
        self.sway.command("[con_id=%d] focus" % self.id)
        wait_for(lambda: self.sway.focused() == self.id, what="focus on %d" % self.id)

    def close(self):
        os.close(self.writer)


class SwayScenario(unittest.TestCase):
    """A headless sway with a foot window and an xterm window side by side, and tavrel's launches."""
    MARKUP = False

    def setUp(self):
        self.user = ThrowawayUser()
        self.tmp = tempfile.mkdtemp(prefix="tavrel-sway-")
        os.chmod(self.tmp, 0o755)
        self.user.own(self.tmp)
        self.launches = []
        self.sway = None
        try:
            self.sway = HeadlessSway(self.user, self.tmp, self.MARKUP)
            self.tavrel_env = tavrel_env(self.sway, self.tmp)
            self.config_home = self.tavrel_env["XDG_CONFIG_HOME"]
            self.foot = Client(self.sway, "foot", "Editor")
            self.xterm = Client(self.sway, "xterm", "XEditor")
        except Exception:
            self.tearDown()
            raise

    def tearDown(self):
        for proc, err in self.launches:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            err.close()
        for client in (getattr(self, "foot", None), getattr(self, "xterm", None)):
            if client:
                client.close()
        if self.sway:
            self.sway.close()
        self.user.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start(self, *args, env=None):
        err = tempfile.TemporaryFile(dir=self.tmp)
        proc = subprocess.Popen(self.user.command([Programs.tavrel, *args]), env=env or self.tavrel_env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        self.launches.append((proc, err))
        return proc

    finish = harness.Scenario.finish

    def bare_env(self):
        """A launch's environment without XDG_RUNTIME_DIR, with a TMPDIR of its own and sway's socket
        spelled another way, as a shell outside the session may give it."""
        other_tmp = os.path.join(self.tmp, "other-tmp")
        if not os.path.isdir(other_tmp):
            os.makedirs(other_tmp)
            self.user.own(other_tmp)
        env = dict(self.tavrel_env, TMPDIR=other_tmp,
                   SWAYSOCK=os.path.join(os.path.dirname(self.sway.socket), ".", os.path.basename(self.sway.socket)))
        del env["XDG_RUNTIME_DIR"]
        return env

    def record(self):
        """The windows tavrel noted as formatted, from its file in the runtime folder."""
        names = [n for n in os.listdir(self.sway.runtime) if n.startswith("tavrel sway titles@")
                 and not n.endswith(".new")]
        if not names:
            return set()
        with open(os.path.join(self.sway.runtime, names[0])) as f:
            return {int(line) for line in f.read().split()}

    def expect_record(self, ids):
        wait_for(lambda: self.record() == set(ids), what="record %s (now %s)" % (sorted(ids), sorted(self.record())))

    def expect_bar_as_own_title(self, shown, reference, text):
        """Renames reference to text and waits until shown's bar looks exactly like reference's."""
        reference.rename(text)
        wait_for(lambda: self.sway.bar(shown.id) == self.sway.bar(reference.id),
                 what="the bar of %d to show %r" % (shown.id, text))

    def plain_bar(self, client, reference):
        """client's bar as drawn with its own title: the moment reference, renamed to that title, shows the
        same bar, so that a screenshot taken before sway drew the layout is never the one kept."""
        own, reference_own = client.own_title(), reference.own_title()
        reference.rename(own)
        plain = wait_for(lambda: (lambda b: b if b and b == self.sway.bar(reference.id) else None)(
            self.sway.bar(client.id)), what="the plain bar of %d" % client.id)
        reference.rename(reference_own)
        return plain

    def expect_bar_unchanged(self, client, before, seconds=1.0):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertEqual(self.sway.bar(client.id), before)
            time.sleep(0.1)


class Serving(SwayScenario):
    def test_text_appears_on_the_focused_window_and_moves_with_the_focus(self):
        self.foot.focus()
        plain_xterm = self.plain_bar(self.xterm, self.foot)
        proc = self.start()
        self.expect_record([self.foot.id])
        self.expect_bar_as_own_title(self.foot, self.xterm, "Editor" + TEXT)
        # To the XWayland window: the native one shows its own title again, exactly.
        self.xterm.rename("XEditor")
        self.xterm.focus()
        self.expect_record([self.xterm.id])
        self.expect_bar_as_own_title(self.xterm, self.foot, "XEditor" + TEXT)
        self.foot.rename("Editor")
        self.foot.focus()
        self.expect_record([self.foot.id])
        wait_for(lambda: self.sway.bar(self.xterm.id) == plain_xterm, what="the xterm window's plain bar")
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.finish(proc), (0, ""))

    def test_a_window_renaming_itself_keeps_the_text(self):
        self.foot.focus()
        proc = self.start()
        self.expect_record([self.foot.id])
        self.expect_bar_as_own_title(self.foot, self.xterm, "Editor" + TEXT)
        self.foot.rename("Renamed by itself")
        self.expect_bar_as_own_title(self.foot, self.xterm, "Renamed by itself" + TEXT)
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.finish(proc)[0], 0)

    def test_sigterm_and_a_second_launch_give_the_base_format_back(self):
        self.foot.focus()
        plain = self.plain_bar(self.foot, self.xterm)
        for stop in ("signal", "launch", "--stop"):
            with self.subTest(stop=stop):
                proc = self.start()
                self.expect_record([self.foot.id])
                wait_for(lambda: self.sway.bar(self.foot.id) != plain, what="the text in the bar")
                if stop == "signal":
                    proc.send_signal(signal.SIGTERM)
                else:
                    self.assertEqual(self.finish(self.start(*([stop] if stop == "--stop" else [])))[0], 0)
                self.assertEqual(self.finish(proc), (0, ""))
                self.assertEqual(self.record(), set())
                self.assertEqual(self.sway.bar(self.foot.id), plain)

    def test_launches_from_two_environments_are_one_copy(self):
        """One launch from the session, one without XDG_RUNTIME_DIR, with its own TMPDIR and sway's socket
        spelled another way: a second launch stops the first, and --stop finds a copy either way."""
        self.foot.focus()
        plain = self.plain_bar(self.foot, self.xterm)
        envs = {"session": self.tavrel_env, "bare": self.bare_env()}
        for first, second, stop in (("session", "bare", None), ("bare", "session", None),
                                    ("session", "bare", "--stop"), ("bare", "session", "--stop")):
            with self.subTest(first=first, second=second, stop=stop):
                proc = self.start(env=envs[first])
                self.expect_record([self.foot.id])
                wait_for(lambda: self.sway.bar(self.foot.id) != plain, what="the text in the bar")
                self.assertEqual(self.finish(self.start(*([stop] if stop else []), env=envs[second])), (0, ""))
                self.assertEqual(self.finish(proc), (0, ""))
                self.assertEqual(self.sway.bar(self.foot.id), plain)

    def test_after_kill_9_a_new_copy_resets_exactly_the_formatted_windows(self):
        self.kill_9_case(self.tavrel_env)

    def test_after_kill_9_a_copy_from_another_environment_resets_them(self):
        self.kill_9_case(self.bare_env())

    def kill_9_case(self, crashed_env):
        """A copy started in crashed_env is killed; the next one, from the session, repairs."""
        self.foot.focus()
        plain_foot = self.plain_bar(self.foot, self.xterm)
        proc = self.start(env=crashed_env)
        self.expect_record([self.foot.id])
        wait_for(lambda: self.sway.bar(self.foot.id) != plain_foot, what="the text in the bar")
        proc.kill()
        proc.wait()
        # A format the user set by hand is not ours to reset.
        self.sway.command('[con_id=%d] title_format "%%title [mine]"' % self.xterm.id)
        mine = wait_for(lambda: (lambda b: b if b == self.sway.bar(self.xterm.id) else None)(
            self.sway.bar(self.xterm.id)), what="a steady bar")
        # The next copy leaves the focused window alone (excluded), so only the repair shows.
        with open(os.path.join(self.config_home, "tavrel", "tavrel.tvx"), "w") as f:
            f.write("Editor\n")
        self.assertIn("Editor", self.foot.own_title())
        proc = self.start()
        wait_for(lambda: self.sway.bar(self.foot.id) == plain_foot, what="the foot window's plain bar")
        self.expect_record([])
        self.expect_bar_unchanged(self.xterm, mine)
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.finish(proc)[0], 0)

    def test_a_stop_gives_the_base_format_back_to_windows_out_of_sight(self):
        """The window carrying the text is out of sight when the copy stops: on a workspace not shown (the
        focus on an empty one), or in the scratchpad while nothing is focused."""
        plain = self.plain_bar(self.foot, self.xterm)
        for case, hide, show in (
                ("another workspace", ["workspace 2"], ["workspace 1"]),
                ("scratchpad", ["[con_id=%d] move scratchpad" % self.foot.id, "workspace 2"],
                 ["workspace 1", "[con_id=%d] scratchpad show" % self.foot.id,
                  "[con_id=%d] floating disable" % self.foot.id])):
            with self.subTest(case=case):
                self.foot.focus()
                proc = self.start()
                self.expect_record([self.foot.id])
                wait_for(lambda: self.sway.bar(self.foot.id) != plain, what="the text in the bar")
                for command in hide:
                    self.sway.command(command)
                wait_for(lambda: self.sway.focused() is None, what="nothing focused")
                time.sleep(0.5)
                proc.send_signal(signal.SIGTERM)
                self.assertEqual(self.finish(proc), (0, ""))
                self.assertEqual(self.record(), set())
                for command in show:
                    self.sway.command(command)
                wait_for(lambda: self.sway.bar(self.foot.id) == plain, what="the foot window's plain bar")

    def test_an_excluded_window_is_left_alone(self):
        with open(os.path.join(self.config_home, "tavrel", "tavrel.tvx"), "w") as f:
            f.write("Secret\n")
        self.foot.rename("Secret notes")
        self.foot.focus()
        plain = self.plain_bar(self.foot, self.xterm)
        proc = self.start()
        self.xterm.focus()
        self.expect_record([self.xterm.id])
        self.foot.focus()
        self.expect_record([])
        self.expect_bar_unchanged(self.foot, plain)
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.finish(proc)[0], 0)

    def test_sway_going_away_ends_the_copy_like_a_lost_display(self):
        self.foot.focus()
        proc = self.start()
        self.expect_record([self.foot.id])
        self.sway.close()
        code, err = self.finish(proc)
        self.assertEqual(code, 1)
        self.assertIn("Lost the connection to sway's socket [%s]" % self.sway.socket, err)


def korvo_literal(text):
    """text as a Korvo string expression: quoted runs, with control bytes as #N."""
    parts, run = [], ""
    for ch in text:
        if ord(ch) < 32:
            if run:
                parts.append("'" + run + "'")
                run = ""
            parts.append("#%d" % ord(ch))
        else:
            run += "''" if ch == "'" else ch
    if run or not parts:
        parts.append("'" + run + "'")
    return " + ".join(parts)


# (text the script leaves in result, text the bar shows after the window's own title)
ESCAPING = [
    ("  - AC 87% Charging", "  - AC 87% Charging"),
    (" %title %app_id %class %shell", " %title %app_id %class %shell"),
    (' "quoted" \'single\' it\'s', ' "quoted" \'single\' it\'s'),
    (r" back\slash \" \\ end\\\\", r" back\slash \" \\ end\\\\"),
    (" trailing\\", " trailing\\"),
    (" $x $$x \\$x", " $x $$x \\$x"),
    (" ; kill, exec false", " ; kill, exec false"),
    (" <b>bold</b> &amp; [con_id=1]", " <b>bold</b> &amp; [con_id=1]"),
    (" 日本語 ⚡ é", " 日本語 ⚡ é"),
    # What cannot be shown goes, the rest stays.
    (" tab\there\x01", " tabhere"),
]


class Escaping(SwayScenario):
    def test_every_text_is_shown_as_written(self):
        # The XWayland window shows the text; foot, which takes any UTF-8 title, is the reference.
        self.xterm.focus()
        for i, (text, shown) in enumerate(ESCAPING):
            with self.subTest(text=text):
                script = os.path.join(self.tmp, "caption%d.krv" % i)
                with open(script, "w", encoding="utf-8") as f:
                    f.write("BEGIN result := %s; END.\n" % korvo_literal(text))
                proc = self.start(script, "100")
                try:
                    self.expect_record([self.xterm.id])
                    self.expect_bar_as_own_title(self.xterm, self.foot, "XEditor" + shown)
                finally:
                    proc.send_signal(signal.SIGTERM)
                    self.assertEqual(self.finish(proc)[0], 0)


class EscapingWithMarkup(Escaping):
    """The same texts where the config draws titles as Pango markup."""
    MARKUP = True


class WaylandLaunches(harness.Scenario):
    """Launches of tavrel in a Wayland session; a private Xvfb plays XWayland."""
    WINDOW_MANAGER = False

    def wayland_env(self, **more):
        env = self.env()
        env.update(WAYLAND_DISPLAY="wayland-0", **more)
        return env

    def run_with(self, env):
        """Exit code and standard error of a launch that ends by itself: without DISPLAY, so that an
        ending error is printed and no error box waits for an answer."""
        env.pop("DISPLAY", None)
        done = subprocess.run([Programs.tavrel], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=TIMEOUT)
        return done.returncode, done.stderr.decode(errors="replace")


class StartRefused(WaylandLaunches):
    """Launches that end at start with a message; they need no window manager."""

    def test_wayland_without_x_and_without_sway_ends_with_a_message(self):
        code, err = self.run_with(self.wayland_env(LANG="en_US.UTF-8"))
        self.assertEqual(code, 1)
        self.assertIn("A Wayland session without sway and without an X server: there is no window Tavrel can reach "
                      "(DISPLAY is not set)", err)

    def test_a_sway_socket_that_is_not_one_of_ours_is_refused(self):
        not_socket = os.path.join(self.tmp, "file")
        open(not_socket, "w").close()
        cases = [(not_socket, "SWAYSOCK [%s] does not name a socket of your own" % not_socket),
                 (os.path.join(self.tmp, "missing"),
                  "Cannot connect to sway's socket [%s] (lstat: ENOENT" % os.path.join(self.tmp, "missing"))]
        listeners = []
        if os.geteuid() == 0:
            # A socket of another user's: root makes one and gives it away.
            other = os.path.join(self.tmp, "other.sock")
            listener = socket.socket(socket.AF_UNIX)
            listener.bind(other)
            listeners.append(listener)
            os.chown(other, 65534, 65534)
            cases.append((other, "SWAYSOCK [%s] does not name a socket of your own" % other))
        try:
            for path, message in cases:
                with self.subTest(path=path):
                    code, err = self.run_with(self.env() | {"SWAYSOCK": path, "LANG": "en_US.UTF-8"})
                    self.assertEqual(code, 1)
                    self.assertIn(message, err)
        finally:
            for listener in listeners:
                listener.close()

    def test_a_sway_socket_answering_out_of_the_protocol_ends_with_a_message(self):
        path = os.path.join(self.tmp, "sway-ipc.sock")
        answers = [(b"i3-ipc" + struct.pack("=II", 0xFFFFFFF0, 2), "length 4294967280"),
                   (b"i3-ipc" + struct.pack("=II", 5, 2) + b"{oops", "not JSON"),
                   (b"i3-ipc" + struct.pack("=II", 2, 99) + b"{}", "reply type 99"),
                   (b"HTTP/1.1 400 Bad Request\r\n\r\n", 'no "i3-ipc" header'),
                   (b"", "Lost the connection to sway's socket")]
        for answer, why in answers:
            with self.subTest(why=why):
                listener = socket.socket(socket.AF_UNIX)
                listener.bind(path)
                listener.listen(2)

                def serve():
                    peers = []
                    try:
                        for _ in range(2):
                            peer, _ = listener.accept()
                            peers.append(peer)
                        peers[1].recv(100)
                        peers[1].sendall(answer)
                        if not answer:
                            peers[1].close()
                        time.sleep(1)
                    except OSError:
                        pass
                    finally:
                        for p in peers:
                            p.close()
                server = threading.Thread(target=serve)
                server.start()
                try:
                    code, err = self.run_with(self.env() | {"SWAYSOCK": path, "LANG": "en_US.UTF-8"})
                finally:
                    server.join()
                    listener.close()
                    os.unlink(path)
                self.assertEqual(code, 1)
                self.assertIn("sway's socket [%s]" % path, err)
                self.assertIn(why, err)


class ElsewhereOnWayland(WaylandLaunches):
    """Under another Wayland compositor only XWayland's windows can be reached."""
    WINDOW_MANAGER = True

    def test_xwayland_windows_are_served_and_the_limit_is_said_once(self):
        for desktop, notice in (("GNOME", "Under GNOME, native Wayland windows cannot be reached: Tavrel shows its "
                                 "text in XWayland windows only\n"),
                                (None, "Under this Wayland desktop, native Wayland windows cannot be reached: "
                                 "Tavrel shows its text in XWayland windows only\n")):
            with self.subTest(desktop=desktop):
                w = self.window("Editor")
                env = self.wayland_env(LANG="en_US.UTF-8")
                if desktop:
                    env["XDG_CURRENT_DESKTOP"] = desktop
                err = tempfile.TemporaryFile(dir=self.tmp)
                proc = subprocess.Popen([Programs.tavrel], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=err)
                self.launches.append((proc, err))
                self.expect_title(w, "Editor" + TEXT)
                proc.send_signal(signal.SIGTERM)
                self.assertEqual(self.finish(proc), (0, notice))
                self.assertEqual(w.title(), "Editor")


if __name__ == "__main__":
    harness.main()
