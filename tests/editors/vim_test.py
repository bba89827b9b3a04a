#!/usr/bin/env python3
"""Vim with editors/vim on its runtime path: the file type is detected, the ftplugin's comment and fold
settings take effect, and the syntax groups at the places of probes.json are the expected ones.

    vim_test.py SOURCE_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import probes

# The syntax group each kind of probe must land in.
GROUPS = {
    "statement": "korvoStatement",
    "operator": "korvoOperator",
    "type": "korvoType",
    "constant": "korvoConstant",
    "builtin": "korvoBuiltin",
    "published": "korvoPublished",
    "host-routine": "korvoHostRoutine",
    "string": "korvoString",
    "quote-escape": "korvoQuoteEscape",
    "char-code": "korvoCharCode",
    "number": "korvoNumber",
    "hex-number": "korvoHexNumber",
    "real": "korvoReal",
    "comment": "korvoComment",
    "plain": "",
}


def vim_string(text):
    return "'" + text.replace("'", "''") + "'"


def main():
    source = Path(sys.argv[1]).resolve()
    vim = shutil.which("vim")
    if vim is None:
        print("SKIP: vim is not installed (scripts/packages.txt names it)")
        return 77
    table = list(probes.load(source))
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / "out.txt"
        script = ["let g:out = []"]
        # Each file is opened once, as a user opens it, and wiped before the next.
        current = None
        for probe in table:
            if probe["file"] != current:
                if current is not None:
                    script.append("bwipeout!")
                current = probe["file"]
                script.append(f"edit {source / current}")
            script.append(f"call add(g:out, synIDattr(synID({probe['line']}, {probe['byte'] + 1}, 1), 'name'))")
        script.append("bwipeout!")
        sample = source / "tests/editors/sample.krv"
        # The file type comes from ftdetect, the settings from ftplugin; line 16 lies inside REPEAT inside
        # BEGIN, so two folds deep; line 1 is outside every block.
        script += [
            f"edit {sample}",
            "call add(g:out, &filetype)",
            "call add(g:out, &commentstring)",
            "call add(g:out, &foldmethod)",
            "call add(g:out, foldlevel(16))",
            "call add(g:out, foldlevel(11))",
            "call add(g:out, foldlevel(1))",
            f"call writefile(g:out, {vim_string(str(out))})",
            "qall!",
        ]
        (Path(tmp) / "probe.vim").write_text("\n".join(script) + "\n", encoding="utf-8")
        env = dict(os.environ, HOME=tmp)
        subprocess.run([vim, "-es", "-N", "-u", "NONE", "-i", "NONE",
                        "--cmd", f"set runtimepath^={source / 'editors/vim'}",
                        "--cmd", "filetype plugin on", "--cmd", "syntax on",
                        "-S", str(Path(tmp) / "probe.vim")], env=env, check=False, timeout=120,
                       stdin=subprocess.DEVNULL)
        if not out.exists():
            print("FAIL vim wrote no answers")
            return 1
        answers = out.read_text(encoding="utf-8").split("\n")
    failures = []
    for probe, group in zip(table, answers):
        if group != GROUPS[probe["kind"]]:
            failures.append(f"{probes.describe(probe)}: {group!r}, expected {GROUPS[probe['kind']]!r} ({probe['kind']})")
    settings = answers[len(table):len(table) + 6]
    expected = ["korvo", "// %s", "syntax", "2", "2", "0"]
    names = ["filetype", "commentstring", "foldmethod", "foldlevel(16)", "foldlevel(11)", "foldlevel(1)"]
    for name, got, want in zip(names, settings + [""] * 6, expected):
        if got != want:
            failures.append(f"{name}: {got!r}, expected {want!r}")
    return probes.report(failures, len(table) + len(expected), "vim")


if __name__ == "__main__":
    sys.exit(main())
