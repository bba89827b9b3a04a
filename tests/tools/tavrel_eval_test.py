#!/usr/bin/env python3
"""tavrel-eval end to end: the shipped examples, results, errors, exit codes and options.

usage: tavrel_eval_test.py TAVREL_EVAL EXAMPLES_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

TAVREL_EVAL = ""
EXAMPLES = ""


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class EvalCase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        # An empty power tree: no battery, so every published value is known in advance.
        self.power = os.path.join(self.tmp.name, "power")
        os.mkdir(self.power)

    def tearDown(self):
        self.tmp.cleanup()

    def script(self, text, name="s.krv"):
        path = os.path.join(self.tmp.name, name)
        write(path, text)
        return path

    def run_eval(self, *args, locale=None):
        """Runs tavrel-eval; its messages are the original ones unless locale (a dict of locale variables)
        says otherwise."""
        env = dict(os.environ, TAVREL_POWER_SUPPLY_DIR=self.power)
        env.pop("DISPLAY", None)
        for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
            env.pop(name, None)
        env.update(locale or {"LANGUAGE": "ja"})
        return subprocess.run([TAVREL_EVAL, *args], capture_output=True, env=env, timeout=30,
                              stdin=subprocess.DEVNULL)


class Examples(EvalCase):
    def test_examples_produce_their_captions(self):
        battery = os.path.join(EXAMPLES, "battery.krv")
        charging = os.path.join(EXAMPLES, "charging.krv")
        low = os.path.join(EXAMPLES, "low-battery.krv")
        cases = [
            (battery, ["SLifePer=87", "FGACLine=0", "SLifeTime=5400"], "  - 87% 1:30"),
            (battery, ["SLifePer=87", "FGACLine=0", "SLifeTime=3660"], "  - 87% 1:01"),
            (battery, ["SLifePer=87", "FGACLine=0", "SLifeTime=4294967295"], "  - 87%"),
            (battery, ["SLifePer=100", "FGACLine=-1", "SLifeTime=5400"], "  - 100%"),
            (charging, ["SLifePer=42", "FGCharging=-1"], "  - ⚡42%"),
            (charging, ["SLifePer=42", "FGCharging=-1", "SChargeTime=2700"], "  - ⚡42% 0:45 to full"),
            (charging, ["SLifePer=42", "FGCharging=-1", "SChargeTime=3960"], "  - ⚡42% 1:06 to full"),
            (charging, ["SLifePer=42", "FGCharging=-1", "SChargeTime=4294967295"], "  - ⚡42%"),
            (charging, ["SLifePer=42", "FGCharging=0", "SChargeTime=2700"], "  - 42%"),
            (charging, ["SLifePer=42", "FGCharging=0"], "  - 42%"),
            (low, ["SLifePer=15", "FGCharging=0", "FGNobattery=0"], "  - LOW BATTERY 15%"),
            (low, ["SLifePer=15", "FGCharging=-1", "FGNobattery=0"], ""),
            (low, ["SLifePer=20", "FGCharging=0", "FGNobattery=0"], ""),
        ]
        for script, sets, expected in cases:
            with self.subTest(script=os.path.basename(script), sets=sets):
                args = [a for s in sets for a in ("--set", s)]
                r = self.run_eval(*args, script)
                self.assertEqual(r.returncode, 0, r.stderr.decode())
                self.assertEqual(r.stdout.decode("utf-8"), expected + "\n")


class Runs(EvalCase):
    def test_runs_define_and_set_apply_to_every_run(self):
        s = self.script("BEGIN IF IsDefine('debug') THEN result := 'on ' ELSE result := 'off ';"
                        " result := result + IntToStr(ScVer + TvVer + SLifePer) END.")
        self.assertEqual(self.run_eval("--runs", "2", s).stdout, b"off 385\noff 385\n")
        r = self.run_eval("--define", "DEBUG", "--runs=2", "--set", "slifeper=-130", s)
        self.assertEqual((r.returncode, r.stdout), (0, b"on 0\non 0\n"))

    def test_result_is_emptied_before_every_run_and_bytes_pass_through(self):
        s = self.script("BEGIN result := result + 'x' + #255 END.")
        self.assertEqual(self.run_eval("--runs", "3", s).stdout, b"x\xff\nx\xff\nx\xff\n")

    def test_script_lines_end_at_cr_lf_lone_cr_or_lone_lf_and_nul_ends_the_text(self):
        path = os.path.join(self.tmp.name, "bytes.krv")
        with open(path, "wb") as f:
            f.write(b"BEGIN\r\nresult := 'a';\rresult := result + 'b';\nEND.\0 garbage that is never read")
        r = self.run_eval(path)
        self.assertEqual((r.returncode, r.stdout), (0, b"ab\n"))


class Errors(EvalCase):
    def test_script_errors_exit_1_with_their_place_and_message_on_stderr(self):
        # Script, column of the place on line 1, message.
        cases = [
            # A keyword's error: the start of its statement.
            ("BEGIN IF x > 0 result := 'a' END.", 7, "文法エラーです[if]"),
            ("BEGIN ScVer := 1 END.", 7, "読取専用オブジェクトには代入できません[ScVer]"),
            ("VAR SLifePer: Integer; BEGIN END.", 5, "変数/定数名の重複定義[SLifePer]"),
            # The operator of the division.
            ("BEGIN result := IntToStr(1 div 0) END.", 28, "ゼロによる除算"),
            # A string doubled without end stops at the documented limit of 256 MiB, at the "+".
            ("BEGIN result := 'ab'; WHILE True DO result := result + result END.", 54,
             "文字列が長すぎます[上限268435456バイト]"),
            # Print is declared but nothing serves it: the run ends with an empty message, at the call.
            ("BEGIN Print('hello') END.", 7, ""),
        ]
        for text, column, message in cases:
            with self.subTest(text=text):
                path = self.script(text)
                r = self.run_eval(path)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stdout, b"")
                self.assertEqual(r.stderr.decode("utf-8"),
                                 f"{path}:1:{column}: {message}\n{text}\n{' ' * (column - 1)}^\n")

    def test_the_place_is_the_line_and_column_in_the_file(self):
        text = "// battery\r\n\r\n  result := IntToStr(SLifePer) + %;\n"
        path = self.script(text, name="battery.krv")
        r = self.run_eval(path)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr.decode("utf-8"),
                         f"{path}:3:34: 文法エラーです[%]\n"
                         "  result := IntToStr(SLifePer) + %;\n"
                         "                                 ^\n")

    def test_a_tab_is_copied_under_itself(self):
        path = self.script("BEGIN\n\t\tresult := IntToStr(SLifPer);\nEND.")
        r = self.run_eval(path)
        self.assertEqual(r.stderr.decode("utf-8"),
                         f"{path}:2:22: 変数または関数は定義されていません[SLifPer]\n"
                         "\t\tresult := IntToStr(SLifPer);\n"
                         "\t\t                   ^\n")

    def test_a_long_line_is_cut_around_the_place(self):
        text = "result := '" + "a" * 200 + "' + Nope + '" + "b" * 200 + "';"
        path = self.script(text)
        for columns, width in ((None, 100), ("60", 60), ("0", 100), ("wide", 100)):
            with self.subTest(columns=columns):
                env = {"LANGUAGE": "ja"}
                if columns is not None:
                    env["COLUMNS"] = columns
                r = self.run_eval(path, locale=env)
                first, shown, caret, rest = r.stderr.decode("utf-8").split("\n")
                self.assertEqual(first, f"{path}:1:216: 変数または関数は定義されていません[Nope]")
                self.assertEqual(rest, "")
                self.assertTrue(shown.startswith("…") and shown.endswith("…"), shown)
                self.assertLessEqual(len(shown), width)
                self.assertLessEqual(len(caret), width)
                # The caret stands under the name, in characters.
                self.assertEqual(shown[caret.index("^"):].split(" ")[0], "Nope")

    def test_control_bytes_and_broken_utf8_never_reach_the_terminal_raw(self):
        # A NUL ends the script: the line is read up to it.
        data = b"result := '\xff\x01\x1b' + nope;\x00 and more\n"
        path = os.path.join(self.tmp.name, "raw.krv")
        with open(path, "wb") as f:
            f.write(data)
        r = self.run_eval(path)
        self.assertEqual(r.returncode, 1)
        lines = r.stderr.split(b"\n")
        self.assertEqual(lines[0], f"{path}:1:19: 変数または関数は定義されていません[nope]".encode())
        self.assertEqual(lines[1].decode("utf-8"), "result := '\ufffd\ufffd\ufffd' + nope;")
        self.assertEqual(lines[2], b" " * 18 + b"^")
        self.assertEqual(lines[3:], [b""])

    def test_messages_follow_the_language(self):
        script = self.script("BEGIN result := IntToStr(1 div 0) END.")
        cases = [
            ({"LANG": "en_US.UTF-8"}, "Division by zero"),
            ({"LANGUAGE": "fr:ja", "LANG": "ja_JP.UTF-8"}, "Division by zero"),
            ({"LC_MESSAGES": "de_DE.UTF-8", "LANG": "ja_JP.UTF-8"}, "Division by zero"),
            ({"LC_ALL": "C.UTF-8", "LANG": "en_US.UTF-8"}, "ゼロによる除算"),
            ({"LANG": "ja_JP.UTF-8"}, "ゼロによる除算"),
            ({"LANG": "POSIX"}, "ゼロによる除算"),
        ]
        for locale, message in cases:
            with self.subTest(locale=locale):
                r = self.run_eval(script, locale=locale)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr.decode("utf-8").split("\n")[0], f"{script}:1:28: {message}")
        # The script's own texts are never translated.
        r = self.run_eval(self.script("BEGIN result := 'ゼロ Division' END."), locale={"LANG": "en_US.UTF-8"})
        self.assertEqual(r.stdout.decode("utf-8"), "ゼロ Division\n")

    def test_usage_errors_exit_2(self):
        ok = self.script("BEGIN result := 'x' END.")
        cases = [
            ["--bogus", ok],
            ["--set", "Foo=1", ok],
            ["--set", "result=1", ok],
            ["--set", "SLifePer=abc", ok],
            ["--set", "SLifePer=99999999999999999999", ok],
            ["--set", "SLifePer", ok],
            ["--runs", "0", ok],
            [],
            ["--status", ok],
        ]
        for args in cases:
            with self.subTest(args=args):
                r = self.run_eval(*args)
                self.assertEqual(r.returncode, 2, r.stderr.decode())
                self.assertIn(b"usage: tavrel-eval", r.stderr)
                self.assertEqual(r.stdout, b"")

    def test_scripts_tavrel_would_not_load_exit_2_with_the_reason(self):
        body = "BEGIN result := 'x' END.\n"
        def sized(name, size):
            return self.script(body + "/" * (size - len(body)), name)
        too_large = sized("large.krv", 65536)
        link = os.path.join(self.tmp.name, "link.krv")
        os.symlink(too_large, link)
        fifo = os.path.join(self.tmp.name, "fifo.krv")
        os.mkfifo(fifo)
        cases = [
            (os.path.join(self.tmp.name, "missing.krv"), "ENOENT"),
            (self.tmp.name, "は通常のファイルではありません (フォルダ)"),
            (fifo, "は通常のファイルではありません (FIFO)"),
            ("/dev/zero", "は通常のファイルではありません (デバイス)"),
            ("/dev/null", "は通常のファイルではありません (デバイス)"),
            (too_large, "が大きすぎます (65535 バイトまで)"),
            (link, "が大きすぎます (65535 バイトまで)"),
        ]
        for path, reason in cases:
            with self.subTest(path=path):
                r = self.run_eval(path)
                self.assertEqual(r.returncode, 2, r.stderr.decode())
                err = r.stderr.decode("utf-8")
                self.assertIn("Tavrel would not load this script", err)
                self.assertIn("[%s]" % path, err)
                self.assertIn(reason, err)
                self.assertEqual(r.stdout, b"")
        # One byte less is a script.
        r = self.run_eval(sized("largest.krv", 65535))
        self.assertEqual((r.returncode, r.stdout), (0, b"x\n"), r.stderr.decode())

    def test_help_and_version(self):
        self.assertIn(b"--status", self.run_eval("--help").stdout)
        self.assertRegex(self.run_eval("--version").stdout.decode(), r"^tavrel-eval \d+\.\d+\.\d+\n$")


class Status(EvalCase):
    def test_status_without_battery(self):
        r = self.run_eval("--status")
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        lines = r.stdout.decode().splitlines()
        names = [line.split("=", 1)[0] for line in lines]
        self.assertEqual(names, ["result", "ScVer", "TvVer", "GetTickCont", "SLifePer", "SLifeTime", "SFullTime",
                                 "SChargeTime", "FGACLine", "FGHigh", "FGLow", "FGCritical", "FGCharging",
                                 "FGNobattery", "FGUnknown"])
        values = dict(line.split("=", 1) for line in lines)
        self.assertGreaterEqual(int(values["GetTickCont"]), 0)
        del values["GetTickCont"]
        # No battery: line status 1, percent 255, both times unknown, flag 128 only.
        self.assertEqual(values, {"result": "", "ScVer": "10", "TvVer": "120", "SLifePer": "255",
                                  "SLifeTime": "4294967295", "SFullTime": "4294967295",
                                  "SChargeTime": "4294967295", "FGACLine": "-1",
                                  "FGHigh": "0", "FGLow": "0", "FGCritical": "0", "FGCharging": "0",
                                  "FGNobattery": "-1", "FGUnknown": "0"})

    def test_status_of_a_battery_on_and_off_mains(self):
        # 25 of 50 Wh at 12.5 W: two hours left, four on a full charge, or two until full while charging.
        cases = [("Discharging", "0", {"SLifePer": "50", "SLifeTime": "7200", "SFullTime": "14400",
                                       "SChargeTime": "4294967295", "FGACLine": "0", "FGCharging": "0"}),
                 ("Charging", "1", {"SLifePer": "50", "SLifeTime": "4294967295", "SFullTime": "4294967295",
                                    "SChargeTime": "7200", "FGACLine": "-1", "FGCharging": "-1"})]
        for status, online, expected in cases:
            with self.subTest(status=status):
                for supply, files in (("BAT0", {"type": "Battery", "present": "1", "status": status,
                                                "energy_now": "25000000", "energy_full": "50000000",
                                                "power_now": "12500000", "capacity": "50"}),
                                      ("AC", {"type": "Mains", "online": online})):
                    os.makedirs(os.path.join(self.power, supply), exist_ok=True)
                    for name, value in files.items():
                        write(os.path.join(self.power, supply, name), value + "\n")
                r = self.run_eval("--status")
                self.assertEqual(r.returncode, 0, r.stderr.decode())
                values = dict(line.split("=", 1) for line in r.stdout.decode().splitlines())
                self.assertEqual({name: values[name] for name in expected}, expected)
                self.assertEqual((values["FGHigh"], values["FGLow"], values["FGNobattery"]), ("0", "0", "0"))

if __name__ == "__main__":
    TAVREL_EVAL, EXAMPLES = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
