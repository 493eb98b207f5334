#!/usr/bin/env python3
"""A packed program means what the unpacked one means: volpex with and without -p, held against each other.

packed_programs.py VOLPEX SOURCE_DIR

Over every program of examples/, the source of every golden case that runs with status 0 and holds no
control line (its -b and -r kept), and the programs of tests/import/programs (imported with --import
first), each translated twice onto a tape, as U.CAS and with -p as P.CAS, both read by the tests' own
reader of tokenized programs (tests/basic/coco_basic.py):
  - the console: the same status and lines but for the tape's, and -p's "Packed: B bytes saved, N lines
    joined", where B is the unpacked program's bytes less the packed one's (each as the tape holds it and
    as its put line says) and N the lines whose statements went onto a line before them;
  - the meaning, line by line: each unpacked line's tokens without their blanks of code (not those of
    strings, comments and DATA), without REM and ' and the colons before them (unless they follow THEN or
    ELSE; with -r they stay), THEN GO TO n and ELSE GO TO n as THEN n and ELSE n, grouped by the packed
    line numbers (packed line N holds the unpacked lines from N up to the next packed number, the empty
    ones dropped, the rest joined by ':', or ':' alone) are the packed line's tokens without its blanks;
    a blank of code left in a packed line stands between a name and a letter or digit; every packed
    number is an unpacked one, a line that a jump names starts its packed line, no line joins after an
    IF, REM, ' or DATA, and no packed line is longer than 249 characters unless its one unpacked line was;
  - bwbasic (skipped with the reason when it is not installed): the programs that tests/examples runs
    there, packed, listed with a blank each side of every keyword (FN kept before its name) and run
    with the same input, print what tests/examples expects. bwbasic runs many statements after a colon
    as it should not (a loop's NEXT is found only at the start of a line, a DATA likewise, PRINT USING
    fails after a PRINT that ends in ;): in the listing each statement before an IF has a line of its
    own, the lines numbered apart (N as N*100 up, the jumps alike); the joins are held by the meaning.
Exit status 0 when all agree, 1 with a line naming the program and the line of each fault.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "basic"))
sys.path.insert(0, os.path.join(HERE, "..", "cassette"))
import coco_basic  # noqa: E402
import cassette_check  # noqa: E402

LINE_LIMIT = 249
CONTROL_LINES = {"tron", "label", "debug", "echo", "exit"}

# Tokens by their byte (statements; a function is $FF and its byte).
GO, REM, APOSTROPHE, ELSE, IF, DATA, RUN, RESTORE, LIST, LLIST = 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x8E, 0x8F, 0x94, 0x9B
TO, SUB, THEN, FN, DEL, EDIT = 0xA5, 0xA6, 0xA7, 0xCC, 0xB5, 0xB6
OPERATORS = set(range(0xAB, 0xB0)) | {0xB2, 0xB3, 0xB4}  # + - * / ^ > = <
LINE_LISTS = {RUN, RESTORE, LIST, LLIST, DEL, EDIT}      # a number, or a range N-M

failures = []


def fail(what):
    print("FAIL", what)
    failures.append(what)


def pieces(text, end=None):
    """A crunched line as (kind, bytes) pieces: "tok" a token (two bytes for a function), "code" a byte of
    code, "lit" a byte of a string, of a comment's text or of a DATA statement. `end`, a list, is given
    where the line ends: in code, a string, a comment or DATA."""
    out, i, mode = [], 0, "code"  # code, string, rest, data, data-string
    while i < len(text):
        c = text[i]
        if mode == "rest":
            out.append(("lit", text[i:i + 1]))
        elif mode in ("string", "data-string"):
            out.append(("lit", text[i:i + 1]))
            if c == 0x22:
                mode = "code" if mode == "string" else "data"
        elif mode == "data" and c != 0x3A:
            out.append(("lit", text[i:i + 1]))
            if c == 0x22:
                mode = "data-string"
        elif c == 0x22:
            out.append(("lit", text[i:i + 1]))
            mode = "string"
        elif c < 0x80:
            out.append(("code", text[i:i + 1]))
            mode = "code"
        else:
            size = 2 if c == 0xFF else 1
            out.append(("tok", text[i:i + size]))
            i += size - 1
            mode = "rest" if c in (REM, APOSTROPHE) else "data" if c == DATA else "code"
        i += 1
    if end is not None:
        end.append("string" if mode in ("string", "data-string") else mode)
    return out


def is_tok(piece, *tokens):
    return piece[0] == "tok" and len(piece[1]) == 1 and piece[1][0] in tokens


def is_code(piece, chars):
    return piece[0] == "code" and piece[1] in chars


def without_blanks(ps):
    return [p for p in ps if p != ("code", b" ")]


def meaning(text, comments_kept):
    """What an unpacked line must pack to: its pieces without the blanks of code, its comment, and the GO
    TO after THEN and ELSE."""
    ps = without_blanks(pieces(text))
    if not comments_kept:
        for k, p in enumerate(ps):
            if is_tok(p, REM, APOSTROPHE):
                start = k - 1 if p[1][0] == APOSTROPHE else k  # ' is stored after a colon
                while start > 0 and is_code(ps[start - 1], b":"):
                    start -= 1
                if not (start > 0 and is_tok(ps[start - 1], THEN, ELSE)):
                    ps = ps[:start]
                break
    out, k = [], 0
    while k < len(ps):
        out.append(ps[k])
        if (is_tok(ps[k], THEN, ELSE) and k + 3 < len(ps) and is_tok(ps[k + 1], GO) and is_tok(ps[k + 2], TO)
                and ps[k + 3][0] == "code" and ps[k + 3][1].isdigit()):
            k += 2
        k += 1
    return b"".join(p[1] for p in out)


def misplaced_blank(text):
    """The first blank of code in a packed line that the crunch cannot need (one that does not stand
    after a name and before a letter, a digit or a keyword), as its place in the listing; or None."""
    ps = pieces(text)
    in_name = False
    for k, (kind, b) in enumerate(ps):
        if (kind, b) == ("code", b" "):
            rest = [p for p in ps[k + 1:] if p != ("code", b" ")]
            if len(rest) > 1 and is_code(rest[0], b":") and is_tok(rest[1], ELSE, APOSTROPHE):
                rest = rest[1:]  # stored after a colon
            after = rest[0] if rest else None
            word_after = after is not None and (
                after[0] == "code" and after[1].isalnum() or
                after[0] == "tok" and not is_tok(after, *OPERATORS, APOSTROPHE))
            if not (in_name and word_after):
                return coco_basic.list_line(text[:sum(len(p[1]) for p in ps[:k])])
        elif kind == "code" and b.isalpha():
            in_name = True
        elif not (kind == "code" and b.isdigit()):
            in_name = False
    return None


def targets(text):
    """The line numbers a crunched line names."""
    ps = without_blanks(pieces(text))
    found, k = [], 0

    def number_at(j):
        digits = b""
        while j < len(ps) and ps[j][0] == "code" and ps[j][1].isdigit():
            digits += ps[j][1]
            j += 1
        return (int(digits) if digits else None), j

    while k < len(ps):
        if is_tok(ps[k], GO) and k + 1 < len(ps) and is_tok(ps[k + 1], TO, SUB):
            j = k + 2
            while True:
                n, j = number_at(j)
                if n is not None:
                    found.append(n)
                if j < len(ps) and is_code(ps[j], b","):
                    j += 1
                    continue
                break
            k = j
            continue
        if is_tok(ps[k], THEN, ELSE, *LINE_LISTS):
            n, j = number_at(k + 1)
            if n is not None:
                found.append(n)
                if is_tok(ps[k], *LINE_LISTS) and j < len(ps) and is_tok(ps[j], 0xAC):  # N-M
                    m, j = number_at(j + 1)
                    if m is not None:
                        found.append(m)
            k = j
            continue
        k += 1
    return found


def takes_nothing_after(text):
    """What in a line takes the rest of its line: an IF, REM, ' or DATA in its code, or a string left
    open; or None."""
    end = []
    if any(is_tok(p, IF, REM, APOSTROPHE, DATA) for p in pieces(text, end)):
        return "IF, REM, ' or DATA takes the rest"
    return "string is left open" if end == ["string"] else None


# --- running volpex ---------------------------------------------------------------------------------

def run(volpex, args, cwd):
    r = subprocess.run([volpex] + args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       stdin=subprocess.DEVNULL, timeout=60)
    return r.returncode, r.stdout.decode("latin-1")


def tape_program(path):
    blocks = cassette_check.read_tokenized_blocks(cassette_check.read(path))
    return b"".join(d for k, d, _ in blocks if k == 0x01)


def translated(volpex, here, source, switches, name):
    """One run onto a tape: its status, console, ASCII lines by number, tokenized program's bytes and its
    lines (number, crunched text)."""
    status, said = run(volpex, [source, f"-o{name}.BAS", f"-c{name}.CAS"] + switches, here)
    if status != 0:
        return status, said, None, None, None
    with open(os.path.join(here, f"{name}.BAS"), "rb") as f:
        ascii_lines = {}
        for line in f.read().decode("latin-1").replace("\r", "").split("\n"):
            m = re.match(r"(\d+) ", line)
            if m:
                ascii_lines[int(m.group(1))] = line
    data = tape_program(os.path.join(here, f"{name}.CAS"))
    return status, said, ascii_lines, data, coco_basic.read_program(data)


PUT = re.compile(r"^(\w+) put on \w+\.CAS - ([\d,]+) bytes?, .*$", re.M)
PACKED = re.compile(r"^Packed: ([\d,]+) bytes? saved, ([\d,]+) lines? joined$", re.M)


def number(text):
    return int(text.replace(",", ""))


def check_program(volpex, work, what, source, switches):
    here = tempfile.mkdtemp(dir=work)
    shutil.copy(source, os.path.join(here, "src.bas"))
    kept = "-r" in switches
    u_status, u_said, u_ascii, u_data, u_lines = translated(volpex, here, "src.bas", switches, "U")
    p_status, p_said, p_ascii, p_data, p_lines = translated(volpex, here, "src.bas", switches + ["-p"], "P")
    if u_status != 0 or p_status != 0:
        return fail(f"{what}: status {u_status} without -p, {p_status} with it:\n{u_said}{p_said}")
    faults = []

    # The console: the same but for the tape's line and the packing's.
    for name, said, data in (("U", u_said, u_data), ("P", p_said, p_data)):
        m = PUT.search(said)
        if not m or number(m.group(2)) != len(data):
            faults.append(f"{name}.CAS holds {len(data)} bytes, its put line says {m and m.group(0)!r}")
    packed = PACKED.findall(p_said)
    if PACKED.search(u_said):
        faults.append("a Packed: line without -p")
    if len(packed) != 1:
        faults.append(f"{len(packed)} Packed: lines with -p")
    if ([l for l in u_said.splitlines() if not PUT.match(l)] !=
            [l for l in p_said.splitlines() if not PUT.match(l) and not PACKED.match(l)]):
        faults.append("the console with -p is not the console without it (but for the tape's and the Packed: lines)")

    # The lines: the packed numbers, the groups of unpacked lines they hold.
    numbers = [n for n, _ in p_lines]
    unpacked = {n: meaning(t, kept) for n, t in u_lines}
    named = {n for _, t in u_lines for n in targets(t)} & set(unpacked)
    for n in numbers:
        if n not in unpacked:
            faults.append(f"packed line {n} is no line of the unpacked program")
    joined = 0
    for k, (n, text) in enumerate(p_lines):
        end = numbers[k + 1] if k + 1 < len(numbers) else float("inf")
        group = [(m, unpacked[m]) for m, _ in u_lines if n <= m < end]
        statements = [(m, s) for m, s in group if s]
        joined += len(statements) - (1 if group and group[0][1] else 0)
        want = b":".join(s for _, s in statements) or b":"
        got = b"".join(p[1] for p in without_blanks(pieces(text)))
        if got != want:
            meant = ":".join(coco_basic.list_line(s) for _, s in statements) or ":"
            faults.append(f"packed line {n} is {coco_basic.list_line(text)!r}, the lines {n} to "
                          f"{group[-1][0] if group else n} mean {meant!r}")
        blank = misplaced_blank(text)
        if blank is not None:
            faults.append(f"packed line {n} keeps a blank the crunch does not need, after {blank!r}")
        for m, _ in group[1:]:
            if m in named:
                faults.append(f"line {m}, which a jump names, is joined to packed line {n}")
        for (m, s), _ in zip(statements, statements[1:]):
            why = takes_nothing_after(s)
            if why:
                faults.append(f"packed line {n}: a line joined after line {m}, whose {why}")
        if len(p_ascii.get(n, "")) > LINE_LIMIT and not (len(statements) == 1 and len(u_ascii[statements[0][0]]) > LINE_LIMIT):
            faults.append(f"packed line {n} has {len(p_ascii[n])} characters, at most {LINE_LIMIT}")
    for m, s in u_lines:
        if numbers and m < numbers[0] and unpacked[m]:
            faults.append(f"line {m} is before the first packed line, and not empty")
    if not numbers and any(unpacked.values()):
        faults.append("the packed program is empty, the unpacked one is not")
    for n in sorted(named):
        if n not in numbers:
            faults.append(f"line {n}, which a jump names, is not in the packed program")

    if len(packed) == 1:
        saved, lines = number(packed[0][0]), number(packed[0][1])
        if saved != len(u_data) - len(p_data):
            faults.append(f"Packed: says {saved:,} bytes saved, the programs are {len(u_data):,} and {len(p_data):,} bytes")
        if lines != joined:
            faults.append(f"Packed: says {lines:,} lines joined, the packed lines hold {joined:,} joined")
    if faults:
        return fail(f"{what}:\n  " + "\n  ".join(faults))
    print(f"ok   {what}: {len(u_lines)} lines, {len(p_lines)} packed, {len(u_data) - len(p_data):,} bytes saved")


# --- the programs -----------------------------------------------------------------------------------

def has_control_line(path):
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    return any(line in CONTROL_LINES for line in re.split(r"\r\n|\r|\n", text.lstrip("\ufeff\xef\xbb\xbf")))


def case_programs(cases):
    """The golden cases that translate a source of their own in/ with status 0 and hold no control line:
    (name, source, the switches kept)."""
    found = []
    for name in sorted(os.listdir(cases)):
        d = os.path.join(cases, name)
        if os.path.exists(os.path.join(d, "system")) or not os.path.exists(os.path.join(d, "args")):
            continue
        with open(os.path.join(d, "args"), "rb") as f:
            args = f.read().decode("latin-1").split("\n")
        status = 0
        if os.path.exists(os.path.join(d, "status")):
            with open(os.path.join(d, "status")) as f:
                status = int(f.read().strip() or 0)
        source = os.path.join(d, "in", args[0])
        if status != 0 or not args[0] or args[0].startswith("-") or not os.path.isfile(source):
            continue
        if has_control_line(source):
            continue
        found.append((name, source, [a for a in args[1:] if a.startswith("-b") or a == "-r"]))
    return found


def imported(volpex, work, program):
    """A numbered program of tests/import/programs as a source, by --import."""
    here = tempfile.mkdtemp(dir=work)
    out = os.path.join(here, "imported.bas")
    status, said = run(volpex, ["--import", program, f"-o{out}", "-q"], here)
    return out if status == 0 else None, said


# --- bwbasic ----------------------------------------------------------------------------------------

def spaced_listing(lines):
    """A packed program as bwbasic reads it: a blank each side of every keyword but an operator (FN stays
    before its name), the colon stored before ELSE left out, each statement before an IF on a line of its
    own, the lines numbered N*100 up (and every line number a line names alike)."""
    out = []
    for n, text in lines:
        ps = pieces(text)
        if any(is_tok(p, ELSE, APOSTROPHE) for p in ps):
            ps = [p for k, p in enumerate(ps) if not (is_code(p, b":") and k + 1 < len(ps) and is_tok(ps[k + 1], ELSE, APOSTROPHE))]
        rows, row, after_if = [], [], False
        for p in ps:
            if is_code(p, b":") and not after_if:
                rows.append(row)
                row = []
                continue
            row.append(p)
            after_if = after_if or is_tok(p, IF)
        rows.append(row)
        for r, row in enumerate(rows):
            words, digits, jump = [], "", False
            for p in row + [("code", b"")]:
                kind, b = p
                if kind == "code" and b.isdigit() and jump:
                    digits += b.decode()
                    continue
                if digits:
                    words.append(digits + "00")
                    digits = ""
                if kind == "tok":
                    word = coco_basic.FUNCTIONS[b[1]] if b[0] == 0xFF else coco_basic.STATEMENTS[b[0]]
                    words.append(word if b[0] in OPERATORS else f" {word}" if b[0] == FN else f" {word} ")
                    jump = is_tok(p, GO, THEN, ELSE, *LINE_LISTS) or jump and is_tok(p, TO, SUB, 0xAC)
                else:
                    words.append(b.decode("latin-1"))
                    jump = jump and b in (b" ", b",")
            out.append(f"{n * 100 + r} {''.join(words)}")
    return "".join(line + "\n" for line in out)


def normalised(raw):
    """bwbasic's output as tests/examples compares it: CRs, the banner, the last prompt and the blanks at
    line ends dropped, and the empty lines at the end."""
    lines = raw.replace("\r", "").split("\n")
    lines = [l for k, l in enumerate(lines) if not (k < 4 and (l.startswith("Bywater BASIC Interpreter") or
                                                                 l.startswith("Copyright (c)") or l == " "))]
    if lines and lines[-1].endswith("bwBASIC: "):
        lines[-1] = lines[-1][:-len("bwBASIC: ")]
    lines = [l.rstrip(" \t") for l in lines]
    while lines and not lines[-1]:
        lines.pop()
    return "".join(l + "\n" for l in lines)


def in_bwbasic(volpex, work, what, source, expected, given, sed):
    here = tempfile.mkdtemp(dir=work)
    shutil.copy(source, os.path.join(here, "src.bas"))
    status, said, _, data, lines = translated(volpex, here, "src.bas", ["-p", "-q"], "P")
    if status != 0:
        return fail(f"{what} in bwbasic: volpex ended with status {status}: {said}")
    program = spaced_listing(lines)
    path = os.path.join(here, "program.bas")
    with open(path, "w", encoding="latin-1", newline="\r\n") as f:
        f.write(program)
    if sed:
        subprocess.run(["sed", "-i", "-f", sed, path], check=True)
    with open(given or os.devnull, "rb") as f:
        try:
            r = subprocess.run(["bwbasic", "program.bas"], cwd=here, stdin=f, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, timeout=60)
        except subprocess.TimeoutExpired:
            return fail(f"{what} packed, in bwbasic: still running after 60 s; the program run:\n{program}")
    got = normalised(r.stdout.decode("latin-1"))
    with open(expected, encoding="latin-1") as f:
        want = f.read()
    if got != want:
        w, g = want.splitlines(), got.splitlines()
        k = next((k for k in range(max(len(w), len(g))) if (w[k:k + 1] or [None]) != (g[k:k + 1] or [None])), 0)
        return fail(f"{what} packed, in bwbasic: output line {k + 1} is {(g[k:k + 1] or ['(none)'])[0]!r}, "
                    f"{os.path.relpath(expected, os.path.dirname(HERE))} has {(w[k:k + 1] or ['(none)'])[0]!r}; "
                    f"the program run:\n{program}")
    print(f"ok   {what} packed, in bwbasic")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    volpex, root = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    tests = os.path.join(root, "tests")
    work = tempfile.mkdtemp(prefix="volpex-pack-")
    try:
        examples = sorted(f for f in os.listdir(os.path.join(root, "examples")) if f.endswith(".bas"))
        for f in examples:
            check_program(volpex, work, f"examples/{f}", os.path.join(root, "examples", f), [])
        for name, source, switches in case_programs(os.path.join(tests, "cases")):
            check_program(volpex, work, f"tests/cases/{name}", source, switches)
        programs = os.path.join(tests, "import", "programs")
        with open(os.path.join(programs, "expected_to_fail")) as f:
            excused = {l.split("#")[0].strip() for l in f} - {""}
        for f in sorted(p for p in os.listdir(programs) if p.endswith(".bas") and p not in excused):
            source, said = imported(volpex, work, os.path.join(programs, f))
            if source is None:
                fail(f"tests/import/programs/{f}: --import failed: {said}")
            else:
                check_program(volpex, work, f"tests/import/programs/{f}", source, [])

        if not shutil.which("bwbasic"):
            print("skipped: the packed programs in bwbasic (bwbasic is not installed: apt-get install bwbasic)")
        else:
            runs = [(f"examples/{n}.bas", os.path.join(root, "examples", f"{n}.bas"), os.path.join(tests, "examples", n))
                    for n in sorted(f[:-9] for f in os.listdir(os.path.join(tests, "examples")) if f.endswith(".expected"))]
            cases = os.path.join(tests, "examples", "cases")
            for n in sorted(f[:-9] for f in os.listdir(cases) if f.endswith(".expected")):
                sources = [f for f in os.listdir(os.path.join(tests, "cases", n, "in")) if f.endswith(".bas")]
                runs.append((f"tests/cases/{n}", os.path.join(tests, "cases", n, "in", sources[0]), os.path.join(cases, n)))
            for what, source, base in runs:
                in_bwbasic(volpex, work, what, source, base + ".expected",
                           base + ".input" if os.path.exists(base + ".input") else None,
                           base + ".sed" if os.path.exists(base + ".sed") else None)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(failures)} program(s) failed" if failures else "every packed program means what it meant unpacked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
