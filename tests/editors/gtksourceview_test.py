#!/usr/bin/python3
"""GtkSourceView with editors/gtksourceview/korvo.lang: the file is valid by GtkSourceView's own schema,
the language is found for *.krv with "//" as its line comment, and highlighting a script gives each place
of probes.json its style and context class. Runs without a display: a buffer, no view.

    gtksourceview_test.py SOURCE_DIR 4|5
"""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import probes

# The style of korvo.lang each kind of probe must carry; plain places carry none.
STYLES = {
    "statement": "keyword",
    "operator": "operator",
    "type": "type",
    "constant": "constant",
    "builtin": "builtin",
    "published": "published",
    "host-routine": "host-routine",
    "string": "string",
    "quote-escape": "quote-escape",
    "char-code": "char-code",
    "number": "number",
    "hex-number": "hex-number",
    "real": "real",
    "comment": "comment",
    "plain": None,
}
CLASSES = {"string": "string", "quote-escape": "string", "comment": "comment"}


def skip(why):
    print(f"SKIP: {why} (scripts/packages.txt names the packages)")
    return 77


def probe_scheme(folder):
    """A style scheme that gives every style of korvo.lang a colour of its own, so that the colour of a
    highlighted place tells which style the language gave it."""
    colours = {}
    rows = []
    for number, style in enumerate(sorted({s for s in STYLES.values() if s}), start=1):
        colour = f"#{number:02x}{number:02x}{number:02x}"
        colours[(number, number, number)] = style
        rows.append(f'  <style name="korvo:{style}" foreground="{colour}"/>')
    (folder / "korvo-probe.xml").write_text(
        '<?xml version="1.0" encoding="UTF-8"?>\n<style-scheme id="korvo-probe" name="Korvo probe" version="1.0">\n'
        + "\n".join(rows) + "\n</style-scheme>\n", encoding="utf-8")
    return colours


def main():
    source = Path(sys.argv[1]).resolve()
    version = sys.argv[2]
    lang_file = source / "editors/gtksourceview/korvo.lang"
    schema = Path(f"/usr/share/gtksourceview-{version}/language-specs/language2.rng")
    if not schema.exists():
        return skip(f"{schema} is missing")
    if shutil.which("xmllint") is None:
        return skip("xmllint is missing")
    failures = []
    checked = 1
    valid = subprocess.run(["xmllint", "--noout", "--relaxng", str(schema), str(lang_file)],
                           capture_output=True, text=True)
    if valid.returncode != 0:
        failures.append(f"korvo.lang is not valid by {schema}: {valid.stderr.strip()}")

    try:
        import gi
        gi.require_version("GtkSource", version)
        from gi.repository import GtkSource
    except (ImportError, ValueError) as error:
        return skip(f"GtkSourceView {version} for Python is missing ({error})")
    if version == "5":
        GtkSource.init()

    manager = GtkSource.LanguageManager()
    manager.set_search_path([str(lang_file.parent)] + list(manager.get_search_path()))
    language = manager.get_language("korvo")
    if language is None:
        failures.append("GtkSourceView does not load korvo.lang")
        return probes.report(failures, checked, f"gtksourceview-{version}")
    guessed = manager.guess_language("caption.krv", None)
    checked += 2
    if guessed is None or guessed.get_id() != "korvo":
        failures.append(f"*.krv is taken for {guessed.get_id() if guessed else None}, not korvo")
    if language.get_metadata("line-comment-start") != "//":
        failures.append(f"line-comment-start is {language.get_metadata('line-comment-start')!r}")

    with tempfile.TemporaryDirectory() as tmp:
        colours = probe_scheme(Path(tmp))
        schemes = GtkSource.StyleSchemeManager()
        schemes.prepend_search_path(tmp)
        scheme = schemes.get_scheme("korvo-probe")

    buffers = {}
    for probe in probes.load(source):
        checked += 1
        if probe["file"] not in buffers:
            buffer = GtkSource.Buffer.new_with_language(language)
            buffer.set_style_scheme(scheme)
            buffer.set_text((source / probe["file"]).read_text(encoding="utf-8"))
            buffer.ensure_highlight(buffer.get_start_iter(), buffer.get_end_iter())
            buffers[probe["file"]] = buffer
        buffer = buffers[probe["file"]]
        found = buffer.get_iter_at_line_offset(probe["line"] - 1, probe["char"])
        it = found[1] if isinstance(found, tuple) else found
        # The innermost style wins: the tag of highest priority among those that colour the place.
        styled = [t for t in it.get_tags() if t.props.foreground_set]
        style = None
        if styled:
            rgba = max(styled, key=lambda t: t.get_priority()).props.foreground_rgba
            style = colours.get(tuple(round(c * 255) for c in (rgba.red, rgba.green, rgba.blue)), "unknown")
        want = STYLES[probe["kind"]]
        if style != want:
            failures.append(f"{probes.describe(probe)}: style {style}, expected {want} ({probe['kind']})")
        for context_class in ("string", "comment"):
            has = buffer.iter_has_context_class(it, context_class)
            if has != (CLASSES.get(probe["kind"]) == context_class):
                failures.append(f"{probes.describe(probe)}: context class {context_class} is {has} ({probe['kind']})")
    return probes.report(failures, checked, f"gtksourceview-{version}")


if __name__ == "__main__":
    sys.exit(main())
