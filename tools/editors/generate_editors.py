#!/usr/bin/env python3
"""Renders the editor files of editors/ from the names a Korvo script can use.

The names come from korvo-words (built next to this file), which prints the interpreter's predefined
constants, the built-in catalogue and the script host's published names as "kind<TAB>name" lines. The
words of the statements, the operators and the types are listed here: the engine recognises each where
it parses and keeps no list of them. Each template in templates/ names the lists it takes as @NAME@.

    generate_editors.py --words-program build/korvo-words [--check]

writes the files (the editors target of the build runs this), or with --check only compares them with
what is committed and exits 1 when one differs.
"""

import argparse
import difflib
import html
import json
import re
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent.parent
TEMPLATES = HERE / "templates"

# The statement words, the word operators and the type names, as the engine compares them (upper case).
STATEMENT_WORDS = ["VAR", "BEGIN", "END", "IF", "THEN", "ELSE", "CASE", "OF", "FOR", "TO", "DOWNTO", "DO",
                   "WHILE", "REPEAT", "UNTIL", "BREAK", "CONTINUE", "EXIT"]
OPERATOR_WORDS = ["DIV", "MOD", "AND", "OR", "XOR", "NOT", "SHL", "SHR"]
TYPE_NAMES = ["INTEGER", "REAL", "STRING"]
# Words that open a nested block and the word that closes it, as the statement scanner counts them.
BLOCKS = [("BEGIN", "END"), ("CASE", "END"), ("REPEAT", "UNTIL")]
BLOCK_WORDS = sorted({w for pair in BLOCKS for w in pair}, key=STATEMENT_WORDS.index)

# Template -> generated file, relative to the source folder.
OUTPUTS = {
    "korvo.vim.in": "editors/vim/syntax/korvo.vim",
    "korvo.lang.in": "editors/gtksourceview/korvo.lang",
    "korvo.tmLanguage.json.in": "editors/vscode/syntaxes/korvo.tmLanguage.json",
    "package.json.in": "editors/vscode/package.json",
    "language-configuration.json.in": "editors/vscode/language-configuration.json",
    "korvo.udl.xml.in": "editors/notepad++/korvo.udl.xml",
}
KINDS = ("constant", "builtin", "published", "host-routine")


def read_words(text):
    words = {kind: [] for kind in KINDS}
    for line in text.splitlines():
        kind, _, name = line.partition("\t")
        if kind not in words or not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
            raise SystemExit(f"generate_editors.py: unexpected line from korvo-words: {line!r}")
        words[kind].append(name)
    for kind in KINDS:
        if not words[kind]:
            raise SystemExit(f"generate_editors.py: korvo-words named no {kind}")
    return words


def wrapped(words, prefix, width=100):
    """Vim keyword lines: prefix and as many words as fit, one line after the other."""
    lines, line = [], prefix
    for word in words:
        if len(line) + 1 + len(word) > width and line != prefix:
            lines.append(line)
            line = prefix
        line += " " + word
    lines.append(line)
    return "\n".join(lines)


def alternation(words):
    return "|".join(sorted(words, key=lambda w: (-len(w), w.lower())))


def js_any_case(words):
    """A JavaScript alternation that ignores case without flags: VS Code's folding rules take none."""
    return "|".join("".join(f"[{c.upper()}{c.lower()}]" for c in w) for w in words)


def lang_keywords(words, indent="      "):
    return "\n".join(f"{indent}<keyword>{html.escape(w)}</keyword>" for w in words)


def fields(words, version):
    lower = [w.lower() for w in STATEMENT_WORDS if w not in BLOCK_WORDS]
    values = {
        "VERSION": version,
        # Vim: syn keyword lines; the block words are regions of their own, for folding.
        "VIM_STATEMENTS": wrapped(lower, "syn keyword korvoStatement"),
        "VIM_OPERATORS": wrapped([w.lower() for w in OPERATOR_WORDS], "syn keyword korvoOperator"),
        "VIM_TYPES": wrapped([w.lower() for w in TYPE_NAMES], "syn keyword korvoType"),
        "VIM_CONSTANTS": wrapped(words["constant"], "syn keyword korvoConstant"),
        "VIM_BUILTINS": wrapped(words["builtin"], "syn keyword korvoBuiltin"),
        "VIM_PUBLISHED": wrapped(words["published"], "syn keyword korvoPublished"),
        "VIM_HOST_ROUTINES": wrapped(words["host-routine"], "syn keyword korvoHostRoutine"),
        "VIM_BLOCKS": "\n".join(
            f'syn region korvoBlock matchgroup=korvoStatement start="\\<{o.lower()}\\>" end="\\<{c.lower()}\\>" '
            "transparent fold" for o, c in BLOCKS),
        # GtkSourceView: <keyword> elements.
        "LANG_STATEMENTS": lang_keywords([w.lower() for w in STATEMENT_WORDS]),
        "LANG_OPERATORS": lang_keywords([w.lower() for w in OPERATOR_WORDS]),
        "LANG_TYPES": lang_keywords([w.lower() for w in TYPE_NAMES]),
        "LANG_CONSTANTS": lang_keywords(words["constant"]),
        "LANG_BUILTINS": lang_keywords(words["builtin"]),
        "LANG_PUBLISHED": lang_keywords(words["published"]),
        "LANG_HOST_ROUTINES": lang_keywords(words["host-routine"]),
        # TextMate: alternations inside JSON strings.
        "TM_STATEMENTS": alternation([w.lower() for w in STATEMENT_WORDS]),
        "TM_OPERATORS": alternation([w.lower() for w in OPERATOR_WORDS]),
        "TM_TYPES": alternation([w.lower() for w in TYPE_NAMES]),
        "TM_CONSTANTS": alternation(words["constant"]),
        "TM_BUILTINS": alternation(words["builtin"]),
        "TM_PUBLISHED": alternation(words["published"]),
        "TM_HOST_ROUTINES": alternation(words["host-routine"]),
        # VS Code's folding and indentation rules: the block words in JavaScript regular expressions.
        "JS_OPENERS": js_any_case(dict.fromkeys(o for o, _ in BLOCKS)),
        "JS_CLOSERS": js_any_case(dict.fromkeys(c for _, c in BLOCKS)),
        # Notepad++: lower-case word lists, since the language ignores case.
        "UDL_STATEMENTS": " ".join(w.lower() for w in STATEMENT_WORDS if w not in BLOCK_WORDS),
        "UDL_FOLD_OPEN": " ".join(dict.fromkeys(o.lower() for o, _ in BLOCKS)),
        "UDL_FOLD_CLOSE": " ".join(dict.fromkeys(c.lower() for _, c in BLOCKS)),
        "UDL_OPERATORS": " ".join(w.lower() for w in OPERATOR_WORDS),
        "UDL_TYPES": " ".join(w.lower() for w in TYPE_NAMES),
        "UDL_CONSTANTS": " ".join(w.lower() for w in words["constant"]),
        "UDL_BUILTINS": " ".join(w.lower() for w in words["builtin"]),
        "UDL_PUBLISHED": " ".join(w.lower() for w in words["published"] + words["host-routine"]),
    }
    return values


def render(template, values):
    def replace(match):
        name = match.group(1)
        if name not in values:
            raise SystemExit(f"generate_editors.py: {template.name} names @{name}@, which no list fills")
        return values[name]

    text = re.sub(r"@([A-Z_]+)@", replace, template.read_text(encoding="utf-8"))
    if template.name.endswith(".json.in"):
        json.loads(text)  # a list that breaks the JSON must fail here, not in the editor
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--words-program", help="korvo-words, run to get the names")
    source.add_argument("--words", help="a file holding what korvo-words printed")
    parser.add_argument("--version", default=None, help="the extension's version (default: the project's)")
    parser.add_argument("--check", action="store_true", help="compare only; exit 1 when a file differs")
    parser.add_argument("--out", default=str(SOURCE), help="the folder that holds editors/ (default: the source)")
    args = parser.parse_args()

    if args.words_program:
        text = subprocess.run([args.words_program], check=True, capture_output=True, text=True).stdout
    else:
        text = Path(args.words).read_text(encoding="utf-8")
    version = args.version or re.search(r"project\(Tavrel VERSION ([0-9.]+)",
                                        (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")).group(1)
    values = fields(read_words(text), version)

    stale = []
    for template, target in OUTPUTS.items():
        wanted = render(TEMPLATES / template, values)
        path = Path(args.out) / target
        current = path.read_text(encoding="utf-8") if path.exists() else ""
        if current == wanted:
            continue
        if args.check:
            stale.append(target)
            sys.stdout.writelines(difflib.unified_diff(current.splitlines(True), wanted.splitlines(True),
                                                       f"{target} (committed)", f"{target} (generated now)"))
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(wanted, encoding="utf-8")
            print(f"wrote {target}")
    if stale:
        print("generate_editors.py: out of date: " + ", ".join(stale) +
              "\nregenerate them with: cmake --build BUILD --target editors", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
