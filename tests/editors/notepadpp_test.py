#!/usr/bin/env python3
"""The Notepad++ user-defined language editors/notepad++/korvo.udl.xml: well-formed XML for *.krv, with
"//" comments, BEGIN, CASE and REPEAT folding to END or UNTIL, and every word of the list (what
korvo-words prints and the generator's statement, operator and type words) in its keyword list.

    notepadpp_test.py SOURCE_DIR KORVO_WORDS
"""

import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import probes

SOURCE = Path(sys.argv[1]).resolve()
sys.path.insert(0, str(SOURCE / "tools/editors"))
import generate_editors  # noqa: E402  (the generator's own word lists)


def main():
    words = generate_editors.read_words(
        subprocess.run([sys.argv[2]], check=True, capture_output=True, text=True).stdout)
    blocks = set(generate_editors.BLOCK_WORDS)
    # Which keyword list each word belongs in.
    expected = {
        "Keywords1": [w for w in generate_editors.STATEMENT_WORDS if w not in blocks],
        "Keywords2": generate_editors.OPERATOR_WORDS,
        "Keywords3": generate_editors.TYPE_NAMES,
        "Keywords4": words["constant"],
        "Keywords5": words["builtin"],
        "Keywords6": words["published"] + words["host-routine"],
        "Folders in code1, open": [o for o, _ in generate_editors.BLOCKS],
        "Folders in code1, close": [c for _, c in generate_editors.BLOCKS],
        "Comments": ["00//"],
    }
    failures = []
    checked = 1
    try:
        root = ElementTree.parse(SOURCE / "editors/notepad++/korvo.udl.xml").getroot()
    except ElementTree.ParseError as error:
        return probes.report([f"korvo.udl.xml is not well-formed: {error}"], checked, "notepad++")
    language = root.find("UserLang")
    checked += 2
    if language is None or language.get("ext") != "krv":
        return probes.report(["no UserLang for the extension krv"], checked, "notepad++")
    if language.find("Settings/Global").get("caseIgnored") != "yes":
        failures.append("the language does not ignore letter case")
    lists = {k.get("name"): (k.text or "").split() for k in language.iter("Keywords")}
    for name, wanted in expected.items():
        have = {w.lower() for w in lists.get(name, [])}
        for word in wanted:
            checked += 1
            if word.lower() not in have:
                failures.append(f"{name} lacks {word}")
    return probes.report(failures, checked, "notepad++")


if __name__ == "__main__":
    sys.exit(main())
