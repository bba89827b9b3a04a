#!/usr/bin/env python3
"""The 64-bit installer under wine64, in a Wine prefix of its own (the X server is the caller's DISPLAY):

- a folder that cannot be written: the installer says so and leaves nothing anywhere;
- a silent install: the files, the Start-menu shortcut, the Apps entry and the start at sign-in; a silent
  uninstall then leaves everything the installer may touch exactly as it was before (its folder, its shortcut,
  its Apps entry, the Run value, and any file or registry value naming its folder), whatever Wine writes for
  itself meanwhile;
- the installed tavrel.exe splicing a window's title (tavrel_installed_program_tests does the Windows part);
- an upgrade while it runs (it is stopped first), with the start at sign-in switched off, keeping a changed
  exclusion list; another upgrade keeping that choice; a second installer while one runs;
- an uninstall while it runs (it is stopped first) keeping the changed exclusion list, and the uninstaller
  run again after the folder was deleted by hand, ending cleanly; then nothing of Tavrel is left."""
import argparse
import getpass
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrel"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
# Where the installer writes in the registry: the user's keys, the machine's software and the pending file
# operations (where an uninstaller that cannot delete itself would leave a note). Only what is the installer's
# is compared there (see snapshot): Wine writes keys of its own at any time (a font it registers, the
# console's defaults).
SNAPSHOT_KEYS = [
    "HKCU",
    r"HKLM\Software",
    r"HKLM\System\CurrentControlSet\Control\Session Manager",
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print(f"FAILED: {message}", flush=True)
    return condition


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


class Wine:
    def __init__(self, loader, prefix):
        self.loader = loader
        server = os.environ.get("WINESERVER") or str(Path(loader).with_name("wineserver"))
        self.server = server if Path(server).exists() else shutil.which("wineserver")
        self.env = dict(os.environ, WINEPREFIX=str(prefix), WINEARCH="win64", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        self.drive_c = prefix / "drive_c"

    def run(self, *args, extra_env=None, timeout=300):
        env = dict(self.env, **(extra_env or {}))
        result = subprocess.run([self.loader, *args], env=env, capture_output=True, timeout=timeout)
        return result

    def wait_idle(self):
        """Until every program of the prefix has ended (the uninstaller runs on as a copy of itself)."""
        subprocess.run([self.server, "-w"], env=self.env, timeout=300)

    def stop(self):
        subprocess.run([self.server, "-k"], env=self.env, capture_output=True, timeout=60)

    def export(self, key):
        """The lines of a registry export of key, None when the key does not exist."""
        out = self.drive_c / "export.reg"
        result = self.run("reg", "export", key, r"C:\export.reg", "/y")
        if result.returncode != 0 or not out.exists():
            return None
        text = out.read_bytes().decode("utf-16")
        out.unlink()
        return text.splitlines()

    def values(self, key):
        """The values of one key as a dictionary: strings unquoted, DWORDs as numbers."""
        lines = self.export(key)
        if lines is None:
            return None
        values = {}
        header = "[" + key.replace("HKCU", "HKEY_CURRENT_USER") + "]"
        inside = False
        for line in lines:
            if line.startswith("["):
                inside = line.lower() == header.lower()
                continue
            if not inside or not line.startswith('"'):
                continue
            name, _, data = line.partition('"=')
            name = name[1:]
            if data.startswith('"'):
                values[name] = data[1:-1].replace('\\"', '"').replace("\\\\", "\\")
            elif data.startswith("dword:"):
                values[name] = int(data[6:], 16)
            else:
                values[name] = data
        return values


# The uninstaller runs from a copy of itself in the temporary folder (so that it can delete its own file); that
# copy cannot delete itself and is left for the system to delete at the next start, noted in
# PendingFileRenameOperations. It is the one thing a snapshot leaves out, and only when it names nothing else.
TEMP_COPY = re.compile(r"^users/[^/]+/temp/~nsu[^/]*\.tmp(/[^/]*)?/?$")
PENDING = '"PendingFileRenameOperations"=hex(7):'


def only_temp_copies(line):
    data = bytes(int(byte, 16) for byte in line[len(PENDING):].split(",") if byte)
    names = [name for name in data.decode("utf-16-le").split("\0") if name]
    return all(re.search(r"\\temp\\~nsu[^\\]*\.tmp(\\|$)", name, re.IGNORECASE) for name in names)


def decoded(line):
    """A registry export line as text: names and strings unescaped, hex(2) and hex(7) data (REG_EXPAND_SZ,
    REG_MULTI_SZ) as the UTF-16 text they hold, lower case."""
    name, _, data = line.partition("=")
    if match := re.match(r"hex\([27]\):(.*)", data):
        data = bytes(int(byte, 16) for byte in match.group(1).split(",") if byte.strip()).decode("utf-16-le", "replace")
    return (name + "=" + data).replace("\\\\", "\\").lower()


def installers_own(section, line, folder):
    """Whether a registry line is one the installer may write: its Apps entry, its Run value, or anything
    naming its folder."""
    key = section.strip("[]").lower()
    if key.endswith(r"\uninstall\tavrel") or "\\uninstall\\tavrel\\" in key:
        return True
    if key.endswith(r"\currentversion\run") and line.lower().startswith('"tavrel"='):
        return True
    return folder in key or folder in decoded(line)


def snapshot(wine, installation):
    """The installer's own part of the prefix: the files whose path names Tavrel (its folder, its shortcut) and
    the registry lines of installers_own."""
    files = set()
    for path in wine.drive_c.rglob("*"):
        name = str(path.relative_to(wine.drive_c)).lower() + ("/" if path.is_dir() else "")
        if "tavrel" in name and not TEMP_COPY.match(name):
            files.add(name)
    folder = installation.windows_folder.split(":", 1)[1].lower()
    registry = set()
    for key in SNAPSHOT_KEYS:
        section = ""
        # Long values go on over lines that end in a backslash.
        lines = "\n".join(wine.export(key) or []).replace("\\\n  ", "").splitlines()
        for line in lines:
            if line.startswith("["):
                section = line
                if installers_own(section, "", folder):
                    registry.add(section)
            elif line.startswith(PENDING) and only_temp_copies(line):
                continue
            elif line.strip() and installers_own(section, line, folder):
                registry.add(section + " " + line)
    return files, registry


def compare(before, after, what):
    for name, old, new in (("file", before[0], after[0]), ("registry", before[1], after[1])):
        added = sorted(new - old)
        removed = sorted(old - new)
        check(not added, f"{what}: {name} entries left behind: {added[:20]}")
        check(not removed, f"{what}: {name} entries gone: {removed[:20]}")


def crlf_text(path):
    data = path.read_bytes()
    return b"\r\n" in data and data.count(b"\n") == data.count(b"\r\n")


class Installation:
    def __init__(self, wine, version):
        self.wine = wine
        self.version = version
        user = getpass.getuser()
        profile = wine.drive_c / "users" / user
        self.folder = profile / "AppData/Local/Programs/Tavrel"
        self.windows_folder = rf"C:\users\{user}\AppData\Local\Programs\Tavrel"
        self.shortcut = profile / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tavrel.lnk"

    def check_installed(self, autostart, what):
        for name in ("tavrel.exe", "tavrel-eval.exe", "README.txt", "tavrel.tvx", "uninstall.exe"):
            check((self.folder / name).is_file(), f"{what}: {name} is not installed")
        readme = self.folder / "README.txt"
        if readme.is_file():
            check(crlf_text(readme), f"{what}: README.txt does not have CR LF line ends")
            check(readme.read_bytes().startswith(b"# Tavrel"), f"{what}: README.txt is not the README")
        examples = sorted((self.folder / "examples").glob("*.krv"))
        check(examples, f"{what}: no example scripts")
        for example in examples:
            check(crlf_text(example), f"{what}: {example.name} does not have CR LF line ends")
        check(self.shortcut.is_file(), f"{what}: no Start-menu shortcut")
        if self.shortcut.is_file():
            data = self.shortcut.read_bytes()
            check(data[:4] == b"\x4c\x00\x00\x00", f"{what}: Tavrel.lnk is no shell link")
            target = "tavrel.exe"
            check(target.encode() in data.lower() or target.encode("utf-16-le") in data.lower(),
                  f"{what}: Tavrel.lnk does not point to tavrel.exe")

        entry = self.wine.values(UNINSTALL_KEY)
        if check(entry is not None, f"{what}: no Apps entry ({UNINSTALL_KEY})"):
            uninstaller = f'"{self.windows_folder}\\uninstall.exe"'
            expected = {"DisplayName": "Tavrel", "DisplayVersion": self.version, "Publisher": "Tavrel",
                        "UninstallString": uninstaller, "QuietUninstallString": uninstaller + " /S"}
            for name, value in expected.items():
                got = entry.get(name)
                check(isinstance(got, str) and got.lower() == value.lower(),
                      f"{what}: {name} is {got!r}, not {value!r}")
            size = entry.get("EstimatedSize")
            check(isinstance(size, int) and size > 0, f"{what}: EstimatedSize is {size!r}")

        run = (self.wine.values(RUN_KEY) or {}).get("Tavrel")
        if autostart:
            expected = f'"{self.windows_folder}\\tavrel.exe"'
            check(run is not None and run.lower() == expected.lower(),
                  f"{what}: the Run value is {run!r}, not {expected!r}")
        else:
            check(run is None, f"{what}: the Run value is {run!r}, though the start at sign-in is off")

    def check_removed(self, what, keep_exclusion_list=None):
        if keep_exclusion_list is None:
            check(not self.folder.exists(), f"{what}: the folder is left: {list(self.folder.rglob('*'))}")
        else:
            left = sorted(p.name for p in self.folder.rglob("*")) if self.folder.exists() else []
            check(left == ["tavrel.tvx"], f"{what}: left in the folder: {left}, not only the changed tavrel.tvx")
            tvx = self.folder / "tavrel.tvx"
            check(tvx.is_file() and tvx.read_bytes() == keep_exclusion_list,
                  f"{what}: the changed exclusion list is not kept")
        check(not self.shortcut.exists(), f"{what}: the shortcut is left")
        check(self.wine.values(UNINSTALL_KEY) is None, f"{what}: the Apps entry is left")
        check("Tavrel" not in (self.wine.values(RUN_KEY) or {}), f"{what}: the Run value is left")


def run_windows_part(wine, windows_part, test_filter, installation, setup, setup_args=""):
    result = wine.run(windows_part, f"--gtest_filter={test_filter}", "--gtest_brief=1",
                      extra_env={"TAVREL_INSTALLED": installation.windows_folder + "\\tavrel.exe",
                                 "TAVREL_SETUP": setup if isinstance(setup, str) else windows_path(setup),
                                 "TAVREL_SETUP_ARGS": setup_args},
                      timeout=600)
    output = (result.stdout + result.stderr).decode(errors="replace")
    check(result.returncode == 0, f"{test_filter} failed:\n{output}")
    print(f"{test_filter}: exit {result.returncode}", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--setup", required=True, type=Path)
    parser.add_argument("--windows-part", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    if not check(args.setup.is_file(), f"no installer at {args.setup}"):
        return 1
    if not os.environ.get("DISPLAY"):
        print("no DISPLAY: run through scripts/test-windows.sh", file=sys.stderr)
        return 1

    with tempfile.TemporaryDirectory(prefix="tavrel-setup-") as temp:
        wine = Wine(args.wine, Path(temp) / "prefix")
        try:
            return scenario(wine, args)
        finally:
            wine.stop()


def scenario(wine, args):
    setup = args.setup
    print("== a fresh prefix", flush=True)
    wine.drive_c.parent.mkdir(parents=True)
    wine.run("wineboot", "-i")
    wine.run("reg", "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD", "/d", "0",
             "/f")
    wine.wait_idle()
    installation = Installation(wine, args.version)
    before = snapshot(wine, installation)

    print("== a folder that cannot be written", flush=True)
    # A folder of sysfs, where nobody may make anything, root included, seen as C:\readonly.
    blocker = wine.drive_c / "readonly"
    blocker.symlink_to("/sys/kernel")
    result = wine.run(setup, "/S", r"/D=C:\readonly\Tavrel")
    wine.wait_idle()
    check(result.returncode == 5,
          f"the install into a folder that cannot be written ended with {result.returncode}")
    blocker.unlink()
    compare(before, snapshot(wine, installation), "after the install that could not write its folder")

    print("== install and uninstall", flush=True)
    result = wine.run(setup, "/S")
    check(result.returncode == 0, f"the silent install ended with {result.returncode}")
    installation.check_installed(autostart=True, what="first install")
    check((installation.folder / "tavrel.tvx").read_bytes() == b"", "the installed exclusion list is not empty")
    result = wine.run(installation.windows_folder + r"\uninstall.exe", "/S")
    wine.wait_idle()
    check(result.returncode == 0, f"the silent uninstall ended with {result.returncode}")
    installation.check_removed("first uninstall")
    compare(before, snapshot(wine, installation), "after install and uninstall")

    print("== the installed program at work", flush=True)
    result = wine.run(setup, "/S")
    check(result.returncode == 0, f"the second silent install ended with {result.returncode}")
    installation.check_installed(autostart=True, what="second install")
    run_windows_part(wine, args.windows_part, "InstalledTavrel.SplicesTheForegroundTitleAndASecondLaunchStopsIt",
                     installation, setup)

    print("== an upgrade while it runs, without the start at sign-in, keeps the changed exclusion list",
          flush=True)
    changed = b"Secret\r\nPrivate notes\r\n"
    (installation.folder / "tavrel.tvx").write_bytes(changed)
    run_windows_part(wine, args.windows_part, "InstalledTavrel.SetupStopsTheRunningCopyFirst", installation, setup,
               "/S /NOAUTOSTART")
    installation.check_installed(autostart=False, what="upgrade with /NOAUTOSTART")
    check((installation.folder / "tavrel.tvx").read_bytes() == changed,
          "the upgrade replaced the changed exclusion list")
    result = wine.run(setup, "/S")
    check(result.returncode == 0, f"the third silent install ended with {result.returncode}")
    installation.check_installed(autostart=False, what="upgrade keeping the start at sign-in off")
    run_windows_part(wine, args.windows_part, "SetupMutex.*", installation, setup)

    print("== uninstall, twice, the second time after the folder was deleted by hand", flush=True)
    saved = wine.drive_c / "saved-uninstall.exe"
    shutil.copyfile(installation.folder / "uninstall.exe", saved)
    # The uninstaller stops a running copy first.
    run_windows_part(wine, args.windows_part, "InstalledTavrel.SetupStopsTheRunningCopyFirst", installation,
               installation.windows_folder + r"\uninstall.exe", "/S")
    wine.wait_idle()
    installation.check_removed("uninstall with a changed exclusion list", keep_exclusion_list=changed)
    shutil.rmtree(installation.folder, ignore_errors=True)
    result = wine.run(r"C:\saved-uninstall.exe", "/S", "_?=" + installation.windows_folder)
    wine.wait_idle()
    check(result.returncode == 0, f"the uninstaller run again ended with {result.returncode}")
    installation.check_removed("uninstaller run again")
    saved.unlink()
    compare(before, snapshot(wine, installation), "after upgrades and uninstall")

    print("PASSED" if not failures else f"{len(failures)} checks failed", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
