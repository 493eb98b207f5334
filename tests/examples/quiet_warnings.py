#!/usr/bin/env python3
"""quiet_warnings.py VOLPEX_BINARY SOURCE_DIR

The warnings for likely mistakes that read a program's statements (a label
followed by "=" or used as a value, a jump target after THEN or ELSE, a jump
to a line that is not written, a keyword used as a variable, a new name in a
string, a lower-case DRAW or PLAY string) must not fire on a program written
as the README teaches: every program of examples/ and every source block of
README.md is translated, and none of them may print one. The README's blocks
that are there to show these warnings are named below with their reason.
"""
import pathlib
import re
import subprocess
import sys
import tempfile

WARNINGS = [
    "Label is followed by =",
    "Label used as a value",
    "Jump target is not a label",
    "Jump to a line that is not written",
    "Keyword used as a variable",
    "New name in a string",
    "Lower-case letter in a DRAW or PLAY string",
]
# README blocks whose programs are made to show a warning.
SHOWN = {
    "watch": "Things to watch: a label used as a variable, an X in a string",
    "editor": "the editor form of the warnings",
    "mistakes": "the warnings for likely mistakes (a jump to a word that is no label)",
}


def readme_sources(readme):
    lines = readme.read_text(encoding="utf-8").splitlines()
    for i, line in enumerate(lines):
        m = re.match(r"<!-- example: ([a-z0-9_]+) source( args: ([^>]*))? -->", line)
        if not m or i + 1 >= len(lines) or not lines[i + 1].startswith("```"):
            continue
        body = []
        for text in lines[i + 2:]:
            if text.startswith("```"):
                break
            body.append(text)
        yield m.group(1), "\n".join(body) + "\n"


def main():
    volpex, source_dir = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2])
    programs = [(p.name, p.read_bytes()) for p in sorted((source_dir / "examples").glob("*.bas"))]
    programs += [("README " + name, text.encode()) for name, text in readme_sources(source_dir / "README.md")
                 if name not in SHOWN]
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        for name, data in programs:
            src = pathlib.Path(work, "src.bas")
            src.write_bytes(data)
            run = subprocess.run([str(volpex), "src.bas", "-q", "-oout.bas"], cwd=work, capture_output=True)
            console = run.stdout.decode("latin-1")
            hits = [l for l in console.splitlines() if any(" " + w + " - " in l for w in WARNINGS)]
            if hits:
                failed += 1
                print(f"FAIL {name}:")
                for l in hits:
                    print("    " + l)
            else:
                print(f"ok   {name}")
    print(f"quiet warnings: {len(programs) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
