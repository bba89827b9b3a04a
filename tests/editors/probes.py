"""The probe table of probes.json, with each probe's place as a line and a character or byte column."""

import json
from pathlib import Path

HERE = Path(__file__).resolve().parent


def load(source):
    """Yields (probe, line text) with the text found; a probe whose text is not on its line fails."""
    table = json.loads((HERE / "probes.json").read_text(encoding="utf-8"))["probes"]
    for probe in table:
        lines = (Path(source) / probe["file"]).read_text(encoding="utf-8").split("\n")
        line = lines[probe["line"] - 1]
        at = line.find(probe["text"])
        if at < 0:
            raise SystemExit(f"probe text {probe['text']!r} is not on line {probe['line']} of {probe['file']}")
        probe = dict(probe)
        probe["char"] = at + probe.get("at", 0)  # 0-based character column
        probe["byte"] = len(line[: probe["char"]].encode("utf-8"))  # 0-based byte column
        yield probe


def describe(probe):
    return f"{probe['file']}:{probe['line']} {probe['text']!r}+{probe.get('at', 0)}"


def report(failures, checked, what):
    """Prints the failures and the count; the exit code for the test."""
    for failure in failures:
        print("FAIL " + failure)
    print(f"{what}: {checked - len(failures)} passed, {len(failures)} failed")
    return 1 if failures or checked == 0 else 0
