#!/usr/bin/env python3
"""The import of tokenized programs, held over numbered programs.

tokenized.py VOLPEX TOKENIZE_TOOL PROGRAM_DIR

For each numbered program P of PROGRAM_DIR (those of expected_to_fail left
out) and 100 made at random (import/promise.py's), spaced and crunched:
P is tokenized by volpex's tokenizer (TOKENIZE_TOOL), once as it is and once
packed (every blank of its code taken out, as the CoCo's packing utilities
do: ON S GOTO 35 is ONSGOTO35); each is imported with --import (in the disk
form, alone, off a disk image, off a tape), the source translated with -c,
and the tokens of the tape's program held against P's tokens line by line:
the same keywords, characters, numbers, strings and DATA items, every jump
to the new number of its line, the names (by their two significant
characters) one to one; what the translation leaves out on purpose is no
difference (the text of a comment, a comment line nothing jumps to, LET).

Then damaged input of each kind is refused with one line "volpex: cannot
import ...", status 2, and no output written (an old one kept as it was): a
link past the end, line numbers out of order, a line without its $00, a
byte that is no token, a file that is no BASIC program, a disk form whose
length is wrong, a name not on a disk image or a tape, a tape whose
checksum does not add up.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "basic"))
import coco_basic  # noqa: E402
import promise  # noqa: E402

failures = []


def fail(what):
    print("FAIL", what)
    failures.append(what)


def run(cmd, cwd):
    r = subprocess.run(cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=120)
    return r.returncode, r.stdout.decode("latin-1"), r.stderr.decode("latin-1")


def tape_program(stream):
    """The data of the first file of a tokenized tape."""
    data, at = b"", 0
    while at < len(stream):
        while at < len(stream) and stream[at] == 0x55:
            at += 1
        if at >= len(stream):
            break
        kind, length = stream[at + 1], stream[at + 2]
        if kind == 0x01:
            data += stream[at + 3:at + 3 + length]
        at += 4 + length
        if kind == 0xFF:
            break
    return data


def crunched_pieces(text):
    """A crunched line as (kind, value): K keyword, C character, S string,
    R comment text, D DATA items; blanks of the code left out."""
    out, i, mode = [], 0, "code"
    while i < len(text):
        c = text[i]
        if c == 0x22:
            j = text.find(b'"', i + 1)
            j = len(text) if j < 0 else j + 1
            out.append(("S", text[i:j].decode("latin-1")))
            i = j
            continue
        if mode == "data" and c != 0x3A:
            j = i
            while j < len(text) and text[j] != 0x3A:
                if text[j] == 0x22:
                    k = text.find(b'"', j + 1)
                    j = len(text) if k < 0 else k
                j += 1
            out.append(("D", text[i:j].decode("latin-1")))
            i = j
            continue
        if c == 0x3A:
            mode = "code"
        if c < 0x80:
            if c != 0x20:
                out.append(("C", chr(c)))
            i += 1
            continue
        if c == 0xFF:
            out.append(("K", coco_basic.FUNCTIONS[text[i + 1]]))
            i += 2
            continue
        word = coco_basic.STATEMENTS[c]
        # An operator is a character to the pieces, as a text's is (a
        # number's exponent reads on through its sign).
        out.append(("C", word) if word in "+-*/^><=" else ("K", word))
        i += 1
        if c in (0x82, 0x83):
            out.append(("R", text[i:].decode("latin-1")))
            break
        if c == 0x86:
            mode = "data"
    return out


def pieces(text):
    """As import/promise.py's pieces, from a crunched line's bytes."""
    return promise.pieces_of(crunched_pieces(text))


def compare(p_lines, q_lines):
    """The faults of Q's tokenized lines against P's, as promise.compare holds
    texts."""
    cmp = promise.Comparison()
    p_lines = [(n, pieces(t), t) for n, t in p_lines]
    q_lines = [(n, pieces(t), t) for n, t in q_lines]
    p_numbers = {n for n, _, _ in p_lines}
    targets = set()
    for _, ps, _ in p_lines:
        targets |= {int(ps[i][1]) for i in promise.jumps(ps) if ps[i][1].isdigit()}
    kept = [l for l in p_lines if not (promise.is_comment(l[1]) and l[0] not in targets)]
    if len(kept) != len(q_lines):
        return [f"{len(kept)} lines to come through, the translation has {len(q_lines)}"]
    renumber = {p[0]: q[0] for p, q in zip(kept, q_lines)}
    for (pn, pp, pt), (qn, qp, qt) in zip(kept, q_lines):
        where = f"line {pn} (now {qn})"
        if len(pp) != len(qp):
            cmp.faults.append(f"{where}: {len(pp)} pieces became {len(qp)}:\n    {pp}\n    {qp}")
            continue
        pj = promise.jumps(pp)
        for i, (a, b) in enumerate(zip(pp, qp)):
            if a[0] != b[0] and not (a[0] == "R" or b[0] == "R"):
                cmp.faults.append(f"{where}: piece {i + 1} {a[1]!r} became {b[1]!r}")
                break
            if a[0] == "N":
                cmp.name(where, a[1], b[1])
            elif a[0] == "#" and i in pj and a[1].isdigit() and int(a[1]) in p_numbers:
                if b[1] != str(renumber.get(int(a[1]))):
                    cmp.faults.append(f"{where}: the jump to {a[1]} goes to {b[1]}, not {renumber.get(int(a[1]))}")
            elif a[0] == "S":
                cmp.strings(where, a[1], b[1])
            elif a[0] == "D":
                if promise.data_items(a[1]) != promise.data_items(b[1]):
                    cmp.faults.append(f"{where}: DATA {a[1]} became {b[1]}")
            elif a[0] == "R":
                if b[0] == "R" and b[1].strip() and b[1] != a[1]:
                    cmp.faults.append(f"{where}: comment {a[1]!r} became {b[1]!r}")
            elif a != b:
                cmp.faults.append(f"{where}: piece {i + 1} {a[1]!r} became {b[1]!r}")
                break
    return cmp.faults


def round_trip(volpex, tool, path, work, how, packed):
    """P tokenized (packed or not), brought in by `how`, translated onto a tape;
    the faults of the tape's program against P's tokens."""
    for f in os.listdir(work):
        os.remove(os.path.join(work, f))
    bare = how in ("bare", "tape")
    args = [tool, path, os.path.join(work, "P0.BIN")] + (["--bare"] if bare else []) + (["--packed"] if packed else [])
    status, _, err = run(args, work)
    if status != 0:
        return [f"tokenize_tool: {err.strip()}"]
    p0 = open(os.path.join(work, "P0.BIN"), "rb").read()
    if how == "image":
        # A disk image with the program as Disk BASIC's SAVE writes it.
        subprocess.run(["imgtool", "create", "coco_jvc_rsdos", os.path.join(work, "G.DSK")], capture_output=True)
        subprocess.run(["imgtool", "put", "coco_jvc_rsdos", os.path.join(work, "G.DSK"), os.path.join(work, "P0.BIN"),
                        "PROG.BAS", "--ftype=basic", "--ascii=binary"], capture_output=True)
        source = "G.DSK,PROG.BAS"
    elif how == "tape":
        name = b"PROG    " + bytes([0, 0, 0, 0, 0, 0, 0])
        blocks = [(0x00, name)] + [(0x01, p0[k:k + 255]) for k in range(0, len(p0), 255)] + [(0xFF, b"")]
        stream = b""
        for kind, data in blocks:
            stream += b"\x55" * 128 + bytes([0x55, 0x3C, kind, len(data)]) + data + \
                      bytes([(kind + len(data) + sum(data)) & 0xFF, 0x55])
        open(os.path.join(work, "G.CAS"), "wb").write(stream)
        source = "G.CAS"
    else:
        source = "P0.BIN"
    status, said, _ = run([volpex, "--import", source, "-oS.SRC", "-q"], work)
    if status != 0:
        return [f"the import ends with status {status}: {said}"]
    status, said, _ = run([volpex, "S.SRC", "-oQ.BAS", "-cQ.CAS", "-q"], work)
    if status != 0:
        return [f"the translation ends with status {status}: {said}"]
    q1 = tape_program(open(os.path.join(work, "Q.CAS"), "rb").read())
    program = p0 if bare else p0[3:]
    try:
        p_lines = coco_basic.read_program(program, base=None)
        q_lines = coco_basic.read_program(q1)
    except coco_basic.Damage as e:
        return [f"a program read back: {e}"]
    return compare(p_lines, q_lines)


def refused(volpex, work, what, source, setup):
    """A damaged input: one refusal line, status 2, the old output kept."""
    for f in os.listdir(work):
        os.remove(os.path.join(work, f))
    setup(work)
    open(os.path.join(work, "OLD.SRC"), "wb").write(b"' THE OLD SOURCE\r\n")
    status, said, err = run([volpex, "--import", source, "-oOLD.SRC"], work)
    lines = said.splitlines()
    if status != 2 or len(lines) != 1 or not lines[0].startswith("volpex: cannot import ") or err:
        return fail(f"{what}: status {status}, said {said!r}")
    if open(os.path.join(work, "OLD.SRC"), "rb").read() != b"' THE OLD SOURCE\r\n":
        return fail(f"{what}: the old output changed")
    status, said, err = run([volpex, "--import", source, "-oNEW.SRC"], work)
    if os.path.exists(os.path.join(work, "NEW.SRC")):
        return fail(f"{what}: an output was written")
    print(f"ok   refused: {what}: {lines[0]}")


def damaged(volpex, tool, programs, work):
    good = os.path.join(work, "..", "good.bas")
    with open(good, "w") as f:
        f.write("10 CLS:PRINT \"HELLO\"\n20 IF A=1 THEN 10 ELSE 30\n30 END\n")
    subprocess.run([tool, good, os.path.join(work, "..", "good.bin")], check=True)
    p0 = open(os.path.join(work, "..", "good.bin"), "rb").read()

    def file_of(data):
        return lambda w: open(os.path.join(w, "P.BIN"), "wb").write(bytes(data))

    program = bytearray(p0[3:])
    lines = []
    at = 0
    while coco_basic.pair(program, at):
        lines.append(at)
        at = program.find(b"\x00", at + 4) + 1

    def edited(change):
        b = bytearray(program)
        change(b)
        return b"\xff" + len(b).to_bytes(2, "big") + bytes(b)

    def link_past(b):
        b[lines[1]] += 0x40

    def out_of_order(b):
        b[lines[1] + 2:lines[1] + 4] = b[lines[0] + 2:lines[0] + 4]

    def no_token(b):
        b[lines[0] + 4] = 0xFB

    refused(volpex, work, "a link past the end", "P.BIN", file_of(edited(link_past)))
    refused(volpex, work, "line numbers out of order", "P.BIN", file_of(edited(out_of_order)))
    refused(volpex, work, "a byte that is no token", "P.BIN", file_of(edited(no_token)))
    cut = bytes(program[:lines[2] + 5])  # the last line's link, number and one byte
    refused(volpex, work, "a line without its $00", "P.BIN", file_of(b"\xff" + len(cut).to_bytes(2, "big") + cut))
    refused(volpex, work, "a disk form whose length is wrong", "P.BIN", file_of(p0[:1] + b"\x01\x00" + p0[3:]))
    rng = random.Random(35)
    junk = bytes(rng.randrange(256) for _ in range(3000)) + b"\x00"
    refused(volpex, work, "a file that is no BASIC program", "P.BIN", file_of(junk.replace(b"\xff", b"\x01")))

    def image(w):
        shutil.copy(good, os.path.join(w, "g.bas"))
        subprocess.run([volpex, "g.bas", "-oG.BAS", "-dG.DSK", "-cG.CAS", "-q"], cwd=w, stdout=subprocess.DEVNULL)
    refused(volpex, work, "a name not on the disk image", "G.DSK,NOPE.BAS", image)
    refused(volpex, work, "a disk image without a name", "G.DSK", image)
    refused(volpex, work, "a name not on the tape", "G.CAS,NOPE", image)

    def bad_tape(w):
        image(w)
        t = bytearray(open(os.path.join(w, "G.CAS"), "rb").read())
        t[128 + 21 + 128 + 4] ^= 0x01  # a byte of the first data block, after the filename block and a leader
        open(os.path.join(w, "G.CAS"), "wb").write(bytes(t))
    refused(volpex, work, "a tape whose checksum does not add up", "G.CAS", bad_tape)


def main():
    volpex, tool, folder = (os.path.abspath(a) for a in sys.argv[1:4])
    expected = set()
    listed = os.path.join(folder, "expected_to_fail")
    if os.path.exists(listed):
        expected = {l.split("#")[0].strip() for l in open(listed) if l.split("#")[0].strip()}
    top = tempfile.mkdtemp(prefix="volpex-tokenized-")
    work = os.path.join(top, "work")
    os.mkdir(work)
    try:
        paths = [os.path.join(folder, f) for f in sorted(os.listdir(folder))
                 if f.endswith(".bas") and f[:-4] not in expected]
        rng = random.Random(1986)
        for k in range(100):
            path = os.path.join(top, f"generated{k}.bas")
            with open(path, "w") as f:
                f.write(promise.generated(rng, rng.randint(1, 25)))
            paths.append(path)
        ways = ["disk", "bare", "tape"] + (["image"] if shutil.which("imgtool") else [])
        for k, path in enumerate(paths):
            how = ways[k % len(ways)]
            for packed in (False, True):
                faults = round_trip(volpex, tool, path, work, how, packed)
                what = f"{os.path.basename(path)} ({'packed, ' if packed else ''}{how})"
                if faults:
                    fail(f"{what}:\n  " + "\n  ".join(faults[:5]))
        print(f"ok   {len(paths)} programs, each tokenized as it is and packed, imported and translated back")
        damaged(volpex, tool, paths, work)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    print(f"{len(failures)} failure(s)" if failures else "all tokenized imports passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
