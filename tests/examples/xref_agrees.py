#!/usr/bin/env python3
"""xref_agrees.py VOLPEX SOURCE...

A SOURCE that is a folder is a golden case: its src.bas is what its in/ and
its setup script make. Runs volpex -x -q on each source and holds its cross-reference against its
translation:
  - every line of use listed for an entry is a line of the translation that
    holds what the entry became: a label's line number, a variable's
    two-letter name, a constant's value (a string constant's without quotes);
  - every line whose translation holds a variable's two-letter name outside
    quoted strings, or its X substitution in one, is listed for it;
  - no line of the block is wider than 100 characters;
  - the block is an empty line, "Cross-reference", the three sections, the
    legend and an empty line.
Prints one line for each disagreement and exits 1 when there is any.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SECTIONS = ("Labels", "Variables", "Constants")
LEGEND = "* a label or a constant that no line uses, a variable that stands on one line only"


def case_source(case, work):
    """The src.bas that a golden case's in/ folder and setup script make."""
    made = os.path.join(work, "case")
    shutil.rmtree(made, ignore_errors=True)
    inputs = os.path.join(case, "in")
    if os.path.isdir(inputs):
        shutil.copytree(inputs, made)
    else:
        os.mkdir(made)
    if os.path.exists(os.path.join(case, "setup")):
        subprocess.run(["sh", os.path.join(os.path.abspath(case), "setup")], cwd=made, check=True)
    return os.path.join(made, "src.bas")


def run(volpex, source, work):
    out = os.path.join(work, "out.bas")
    done = subprocess.run([volpex, source, "-x", "-q", "-o" + out], capture_output=True, check=False)
    with open(out, "rb") as f:
        translation = {}
        for raw in f.read().decode("latin-1").split("\r\n"):
            number, _, text = raw.partition(" ")
            if number.isdigit():
                translation[int(number)] = text
    return done.stdout.decode("latin-1"), translation


def parse_block(console, problems, name):
    """The entries of the block: (section, name, became, defined, [uses])."""
    lines = console.split("\n")
    try:
        start = lines.index("Cross-reference")
    except ValueError:
        problems.append(f"{name}: no Cross-reference line")
        return []
    if start == 0 or lines[start - 1] != "":
        problems.append(f"{name}: the block does not start with an empty line")
    end = lines.index("", start)
    block = lines[start + 1:end]
    if not block or block[-1] != LEGEND:
        problems.append(f"{name}: the block does not end with the legend line")
    entries = []
    section = None
    for line in block[:-1]:
        if len(line) > 100:
            problems.append(f"{name}: a line of {len(line)} characters: {line}")
        title = line.split(" ", 1)[0]
        if title in SECTIONS:
            section = title
            continue
        if line[:2] in ("* ", "  ") and line[2:3] != " ":
            entry_name, _, rest = line[2:].partition(" ")
            entries.append([section, entry_name, rest])
        else:
            entries[-1][2] += " " + line  # a row goes on in a continuation line
    parsed = []
    for section, entry_name, rest in entries:
        rest = rest.lstrip(" ")
        if rest.startswith('"'):
            close = rest.index('"', 1)
            became, rest = rest[:close + 1], rest[close + 1:]
        else:
            became, _, rest = rest.partition(" ")
        words = rest.split()
        parsed.append((section, entry_name, became, int(words[0]), [int(w) for w in words[1:]]))
    return parsed


def outside_quotes(text):
    return re.sub(r'"[^"]*("|$)', " ", text)


def main():
    volpex, sources = sys.argv[1], sys.argv[2:]
    problems = []
    with tempfile.TemporaryDirectory() as work:
        for source in sources:
            name = os.path.basename(source.rstrip("/"))
            if os.path.isdir(source):
                source = case_source(source, work)
            console, translation = run(volpex, source, work)
            entries = parse_block(console, problems, name)
            if not entries:
                problems.append(f"{name}: no entries")
            for section, entry, became, _defined, uses in entries:
                if uses != sorted(set(uses)):
                    problems.append(f"{name}: {entry}: the lines are not ascending and once each: {uses}")
                needle = became[1:-1] if became.startswith('"') else became
                token = re.compile(r"(?<![A-Z0-9$])" + re.escape(needle) + r"(?![A-Z0-9$])")
                for n in uses:
                    text = translation.get(n)
                    # In a quoted string a variable stands as its X substitution: XAB$;
                    found = text is not None and (needle in text if section == "Constants"
                                                  else token.search(text) or "X" + needle + ";" in text)
                    if not found:
                        problems.append(f"{name}: {entry} ({became}) listed for line {n}: {text!r}")
                if section == "Variables":
                    for n, text in translation.items():
                        held = token.search(outside_quotes(text)) or "X" + needle + ";" in text
                        if held and n not in uses:
                            problems.append(f"{name}: line {n} holds {became} ({entry}) but is not listed")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
