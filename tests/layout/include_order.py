#!/usr/bin/env python3
"""The layers of src/, lowest first. A file may include its own folder's
headers and those of the folders below it, never one above: the
dependencies run one way, and no two folders include each other. The
entry (src/volpex.cpp) stands above them all.

usage: include_order.py SRC_DIR
"""
import pathlib
import re
import sys

ORDER = ["platform", "io", "core", "basic", "pack", "disk", "cassette", "trace", "tables", "xref", "scan", "translate",
         "import", "driver", "lsp"]
ENTRY = len(ORDER)  # a file directly in src/

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(folder):
    return ORDER.index(folder) if folder in ORDER else None


def main():
    src = pathlib.Path(sys.argv[1])
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".hpp"):
            continue
        rel = path.relative_to(src)
        if len(rel.parts) == 1:
            own = ENTRY
        else:
            own = layer_of(rel.parts[0])
            if own is None:
                faults.append(f"{rel}: folder {rel.parts[0]} is not among the layers {ORDER}")
                continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            folder = target.split("/")[0] if "/" in target else None
            if folder is None:
                faults.append(f"{rel}:{number}: #include \"{target}\" names no folder")
                continue
            layer = layer_of(folder)
            if layer is None:
                faults.append(f"{rel}:{number}: #include \"{target}\": no such layer")
            elif layer > own:
                faults.append(f"{rel}:{number}: #include \"{target}\" runs up, from {rel.parts[0] if own < ENTRY else 'the entry'} to {folder}")
            elif not (src / target).is_file():
                faults.append(f"{rel}:{number}: #include \"{target}\": no such file")
    for fault in faults:
        print(fault)
    print(f"include order: {len(faults)} fault(s); layers, lowest first: {' < '.join(ORDER)}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
