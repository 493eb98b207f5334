#!/usr/bin/env python3
"""The promise of volpex --import, held over numbered programs.

For each numbered program P: `volpex --import P -oS`, then `volpex S -oQ`.
P and Q are read as the CoCo's tokenizer reads them (keywords crunched where
the CoCo crunches them, strings, comments, DATA items; then names and
numbers as the interpreter reads them), and compared statement by statement:
each line of P that a jump can reach, and every line that is more than a
comment, must be a line of Q, in the same order, with the same pieces; every
line number that a statement jumps to must be the new number of that line;
every variable of P (its two significant characters, $ kept) must be one
name of Q, one to one. What the translation leaves out on purpose is not a
difference: LET, the text of a comment, a comment line that nothing jumps
to, the blanks between pieces, the hidden : before ELSE and '.

usage: promise.py VOLPEX PROGRAM_DIR
       promise.py VOLPEX --generated COUNT SEED
The second form holds the promise over COUNT programs made at random from
statements of many kinds, crunched or spaced line by line.
A program named in PROGRAM_DIR/expected_to_fail (one name a line) must fail;
one that passes there fails the test, so that the list stays true.
"""
import os
import re
import subprocess
import sys
import tempfile

# The CoCo's tokens in the order its tokenizer tries them: Color BASIC's
# commands and functions, Extended (with Super Extended) BASIC's, Disk
# BASIC's. The first word that matches is the token.
TOKENS = """
FOR GO REM ELSE IF DATA PRINT ON INPUT END NEXT DIM READ RUN RESTORE RETURN STOP POKE CONT LIST
CLEAR NEW CLOAD CSAVE OPEN CLOSE LLIST SET RESET CLS MOTOR SOUND AUDIO EXEC SKIPF TAB( TO SUB THEN
NOT STEP OFF AND OR
SGN INT ABS USR RND SIN PEEK LEN STR$ VAL ASC CHR$ EOF JOYSTK LEFT$ RIGHT$ MID$ POINT INKEY$ MEM
DEL EDIT TRON TROFF DEF LET LINE PCLS PSET PRESET SCREEN PCLEAR COLOR CIRCLE PAINT GET PUT DRAW
PCOPY PMODE PLAY DLOAD RENUM FN USING WIDTH PALETTE HSCREEN LPOKE HCLS HCOLOR HPAINT HCIRCLE HLINE
HGET HPUT HBUFF HPRINT ERR BRK LOCATE HSTAT HSET HRESET HDRAW CMP RGB ATTR
ATN COS TAN EXP FIX LOG POS SQR HEX$ VARPTR INSTR TIMER PPOINT STRING$ LPEEK BUTTON HPOINT ERNO
ERLIN
DIR DRIVE FIELD FILES KILL LOAD LSET MERGE RENAME RSET SAVE WRITE VERIFY UNLOAD DSKINI BACKUP COPY
DSKI$ DSKO$ DOS
CVN FREE LOC LOF MKN$ AS
""".split()


def upper(c):
    return "A" <= c <= "Z"


def crunch(text):
    """The CoCo's crunch of a line's text: a list of (kind, value); kinds K
    keyword, C character, S string, R comment text, D DATA items."""
    out, i, n = [], 0, len(text)
    glued = False  # the letters and digits after a letter that was no keyword
    data = False
    while i < n:
        c = text[i]
        if glued and (upper(c) or c.isdigit()):
            out.append(("C", c))
            i += 1
            continue
        glued = False
        if c == " ":
            i += 1
        elif c == '"':
            j = text.find('"', i + 1)
            j = n if j < 0 else j + 1
            out.append(("S", text[i:j]))
            i = j
        elif data and c != ":":
            j = i
            while j < n and text[j] != ":":
                if text[j] == '"':
                    k = text.find('"', j + 1)
                    j = n if k < 0 else k
                j += 1
            out.append(("D", text[i:min(j, n)]))
            i = j
        elif c == ":":
            data = False
            out.append(("C", c))
            i += 1
        elif c == "?":
            out.append(("K", "PRINT"))
            i += 1
        elif c == "'":
            out.append(("K", "'"))
            out.append(("R", text[i + 1:]))
            i = n
        elif "0" <= c <= ";":
            out.append(("C", c))
            i += 1
        else:
            word = next((w for w in TOKENS if text.startswith(w, i)), None)
            if word is None:
                out.append(("C", c))
                glued = upper(c)
                i += 1
                continue
            out.append(("K", word))
            i += len(word)
            if word == "REM":
                out.append(("R", text[i:]))
                i = n
            elif word == "DATA":
                data = True
    return out


def pieces(text):
    """The crunched line as the interpreter reads it: names (N, by their two
    significant characters and $), numbers (#), & literals (&), the rest."""
    return pieces_of(crunch(text))


def pieces_of(crunched):
    """pieces() of a line already crunched into (kind, value) pairs, the
    characters that are no token as ("C", c)."""
    out, chars = [], []

    def flush():
        s = "".join(chars)
        chars.clear()
        j = 0
        while j < len(s):
            c = s[j]
            if upper(c):
                m = re.match(r"[A-Z][A-Z0-9]*(\$?)", s[j:])
                name = m.group(0)
                out.append(("N", name.rstrip("$")[:2] + m.group(1)))
                j += len(name)
            elif c.isdigit() or c == ".":
                m = re.match(r"[0-9.]+(E[+-]?[0-9]+)?", s[j:])
                out.append(("#", m.group(0)))
                j += len(m.group(0))
            elif c == "&":
                m = re.match(r"&[A-Z0-9]*", s[j:])
                out.append(("&", m.group(0)))
                j += len(m.group(0))
            else:
                out.append(("C", c))
                j += 1

    for kind, value in crunched:
        if kind == "C":
            chars.append(value)
            continue
        flush()
        out.append((kind, value))
    flush()
    return translation_keeps(out)


def translation_keeps(out):
    """The pieces of a line that its translation keeps: what it leaves out on
    purpose is LET, the : that the CoCo puts before ELSE and ' in any case,
    and an apostrophe comment with the colons before it where a statement
    stands before it that is complete (not a THEN or ELSE left empty)."""
    kept = []
    for p in out:
        if p == ("K", "LET") and (not kept or kept[-1] == ("C", ":") or kept[-1] == ("K", "THEN")):
            continue
        if p in (("K", "ELSE"), ("K", "'")) and kept and kept[-1] == ("C", ":"):
            kept.pop()
        kept.append(p)
    if len(kept) >= 2 and kept[-2] == ("K", "'") and kept[-1][0] == "R":
        body = kept[:-2]
        while body and body[-1] == ("C", ":") and len(body) > 1 and body[-2] not in (("K", "THEN"), ("K", "ELSE")):
            body.pop()
        if body and body[-1] not in (("K", "THEN"), ("K", "ELSE")):
            kept = body
    return kept


def jumps(ps):
    """The indexes of the pieces that are line numbers of a jump."""
    found = set()

    def nxt(i):
        return i + 1 if i + 1 < len(ps) else None

    for i, p in enumerate(ps):
        if p[0] != "K":
            continue
        w = p[1]
        j = nxt(i)
        if j is None:
            continue
        if w in ("TO", "SUB") and i > 0 and ps[i - 1] == ("K", "GO"):
            # Every item of the list, past an empty one too.
            while j is not None:
                if ps[j][0] == "#":
                    found.add(j)
                    j = nxt(j)
                if j is None or ps[j] != ("C", ","):
                    break
                j = nxt(j)
        elif w in ("THEN", "ELSE", "RUN", "RESTORE", "EDIT"):
            if ps[j][0] == "#":
                found.add(j)
        elif w in ("LIST", "LLIST", "DEL"):
            if ps[j][0] == "#":
                found.add(j)
                j = nxt(j)
            if j is not None and ps[j] == ("C", "-") and nxt(j) is not None and ps[j + 1][0] == "#":
                found.add(j + 1)
        elif w == "RENUM":
            if ps[j][0] == "#":
                j = nxt(j)
            if j is not None and ps[j] == ("C", ",") and nxt(j) is not None and ps[j + 1][0] == "#":
                found.add(j + 1)
    return found


def program_lines(path):
    """The lines of a numbered program as the CoCo enters them."""
    lines = {}
    with open(path, "rb") as f:
        data = f.read().decode("latin-1")
    for raw in re.split(r"\r\n|\r|\n", data):
        m = re.match(r"[ \t]*([0-9]+)[ \t]*(.*)$", raw)
        if not m or int(m.group(1)) > 63999:
            continue
        text = m.group(2).rstrip(" \t")
        number = int(m.group(1))
        if text:
            lines[number] = text
        else:
            lines.pop(number, None)
    return [(n, lines[n]) for n in sorted(lines)]


def is_comment(ps):
    return bool(ps) and ps[0] in (("K", "REM"), ("K", "'"))


STRING_NAME = re.compile(r"([Xx])([A-Za-z_][A-Za-z0-9_~]*\$)|(=)([A-Z][A-Z0-9]*);")


def string_parts(s, significant):
    """A string cut at the names DRAW and PLAY read in it (X and a string
    variable, = and a variable): the text between and each name."""
    parts, at = [], 0
    for m in STRING_NAME.finditer(s):
        name = m.group(2) or m.group(4)
        if significant:
            name = name.rstrip("$")[:2] + ("$" if name.endswith("$") else "")
        parts += [("t", s[at:m.start()] + (m.group(1) or m.group(3))), ("n", name)]
        at = m.end() - (0 if m.group(2) else 1)
    parts.append(("t", s[at:]))
    return parts


def data_items(text):
    items, cur, quoted = [], "", False
    for c in text:
        if c == '"':
            quoted = not quoted
        if c == "," and not quoted:
            items.append(cur.strip(" "))
            cur = ""
        else:
            cur += c
    items.append(cur.strip(" "))
    return items


class Comparison:
    def __init__(self):
        self.faults = []
        self.p2q, self.q2p = {}, {}

    def name(self, where, p, q):
        if self.p2q.setdefault(p, q) != q or self.q2p.setdefault(q, p) != p:
            self.faults.append(f"{where}: name {p} became {q}, but {p} is {self.p2q[p]} and {q} is {self.q2p[q]}")

    def strings(self, where, p, q):
        pp, qq = string_parts(p, True), string_parts(q, False)
        if len(pp) != len(qq) or any(a[0] != b[0] or (a[0] == "t" and a[1] != b[1]) for a, b in zip(pp, qq)):
            self.faults.append(f"{where}: string {p} became {q}")
            return
        for a, b in zip(pp, qq):
            if a[0] == "n":
                self.name(where, a[1], b[1])


def compare(p_path, q_path):
    cmp = Comparison()
    p_lines = [(n, pieces(t), t) for n, t in program_lines(p_path)]
    q_lines = [(n, pieces(t), t) for n, t in program_lines(q_path)]
    p_numbers = {n for n, _, _ in p_lines}
    targets = set()
    for _, ps, _ in p_lines:
        targets |= {int(ps[i][1]) for i in jumps(ps) if ps[i][1].isdigit()}
    kept = [l for l in p_lines if not (is_comment(l[1]) and l[0] not in targets)]
    if len(kept) != len(q_lines):
        cmp.faults.append(f"{len(kept)} lines to come through, the translation has {len(q_lines)}")
    renumber = {p[0]: q[0] for p, q in zip(kept, q_lines)}
    for (pn, pp, pt), (qn, qp, qt) in zip(kept, q_lines):
        where = f"line {pn} (now {qn})"
        if len(pp) != len(qp):
            cmp.faults.append(f"{where}: {len(pp)} pieces became {len(qp)}:\n    {pt}\n    {qt}")
            continue
        pj = jumps(pp)
        for i, (a, b) in enumerate(zip(pp, qp)):
            if a[0] != b[0] and not (a[0] == "R" or b[0] == "R"):
                cmp.faults.append(f"{where}: piece {i + 1} {a[1]!r} became {b[1]!r}:\n    {pt}\n    {qt}")
                break
            if a[0] == "N":
                cmp.name(where, a[1], b[1])
            elif a[0] == "#" and i in pj and a[1].isdigit() and int(a[1]) in p_numbers:
                if b[1] != str(renumber.get(int(a[1]))):
                    cmp.faults.append(f"{where}: the jump to {a[1]} goes to {b[1]}, not {renumber.get(int(a[1]))}")
            elif a[0] == "S":
                cmp.strings(where, a[1], b[1])
            elif a[0] == "D":
                if data_items(a[1]) != data_items(b[1]):
                    cmp.faults.append(f"{where}: DATA {a[1]} became {b[1]}")
            elif a[0] == "R":
                if b[0] == "R" and b[1].strip() and b[1] != a[1]:
                    cmp.faults.append(f"{where}: comment {a[1]!r} became {b[1]!r}")
            elif a != b:
                cmp.faults.append(f"{where}: piece {i + 1} {a[1]!r} became {b[1]!r}:\n    {pt}\n    {qt}")
                break
    return cmp.faults


NAMES = ["A", "B", "X", "Y1", "SCORE", "HI", "LIVES", "N", "ZZ", "Q9", "TOTAL", "PL", "E", "R", "G", "CNT"]


def generated(rng, count):
    """A numbered program of `count` lines, made of random statements."""
    numbers = sorted(rng.sample(range(1, 2000), count))

    def var(string=False):
        return rng.choice(NAMES) + ("$" if string else "")

    def value():
        return rng.choice([str(rng.randint(0, 300)), var(), f"{var()}*{rng.randint(1, 9)}", f"RND({rng.randint(2, 9)})",
                           f"INT({var()}/2)", f"LEN({var(True)})", "1E3", ".5", "&H1F", f"PEEK({rng.randint(1, 900)})"])

    def target():
        return str(rng.choice(numbers + [rng.randint(1, 2000)]))

    def statement():
        kind = rng.randrange(14)
        if kind == 0:
            # PRINT, or the CoCo's short form of it, which may stand before a REM.
            shown = rng.choice([f"PRINT {value()};", f"?{value()};", "?", "? "])
            return f"{shown}\"{rng.choice(['HI', 'SCORE:', 'A B', 'GOTO 10', ''])}\""
        if kind == 1:
            return f"{var()}={value()}+{value()}"
        if kind == 2:
            return f"IF {var()}>{value()} THEN {target()} ELSE {target()}"
        if kind == 3:
            return f"IF {var(True)}=\"Y\" THEN PRINT \"YES\" ELSE {var()}={value()}"
        if kind == 4:
            return f"GOSUB {target()}"
        if kind == 5:
            # An item may be empty (line 0 to the CoCo); the items after it are jumps all the same.
            items = [target() if rng.random() < 0.85 else "" for _ in range(rng.randint(1, 4))]
            return f"ON {var()} GOTO {','.join(items)}"
        if kind == 6:
            v = var()
            return f"FOR {v}=1 TO {value()} STEP {rng.randint(1, 3)}:NEXT {v}"
        if kind == 7:
            return f"DATA {','.join(str(rng.randint(-9, 999)) for _ in range(rng.randint(1, 6)))}"
        if kind == 8:
            return f"READ {var()}:RESTORE"
        if kind == 9:
            return f"POKE {rng.randint(1024, 1535)},{value()}"
        if kind == 10:
            return f"{var(True)}=MID$({var(True)},{rng.randint(1, 5)},2)+CHR$({rng.randint(65, 90)})"
        if kind == 11:
            return f"PLAY \"T{rng.randint(2, 9)};O3;CDE\":DRAW \"BM{rng.randint(0, 255)},{rng.randint(0, 191)};U5R5\""
        if kind == 12:
            return rng.choice(["RETURN", "END", "CLS", "STOP", f"GOTO {target()}"])
        return f"REM {rng.choice(['NOTES', 'GOTO 10', 'X=1'])}"

    lines = []
    for n in numbers:
        text = ":".join(statement() for _ in range(rng.randint(1, 3)))
        if "DATA" in text:
            text = text[text.index("DATA"):].split(":")[0]  # DATA on a line of its own, as listings have it
        if "REM" in text:
            text = text[:text.index("REM") + 3] + text[text.index("REM") + 3:].replace(":", " ")
        if rng.random() < 0.5:
            # Crunched as some listings are: the blanks outside strings dropped.
            # A literal keeps its blank: the CoCo reads the letters glued
            # to &H1F as part of it (&H1FTHEN is no program the CoCo runs).
            parts = re.sub(r"(&H[0-9A-F]+|1E3) ", r"\1\0", text).split('"')
            text = '"'.join(p.replace(" ", "") if i % 2 == 0 else p for i, p in enumerate(parts)).replace("\0", " ")
        lines.append(f"{n} {text}")
    return "\n".join(lines) + "\n"


def run_one(volpex, path, work):
    source, q = os.path.join(work, "S.BAS"), os.path.join(work, "Q.BAS")
    run = subprocess.run([volpex, "--import", path, "-o" + source, "-q"], capture_output=True, text=True)
    if run.returncode != 0:
        return [f"the import ends with status {run.returncode}: {run.stdout}"]
    run = subprocess.run([volpex, source, "-o" + q, "-q"], capture_output=True, text=True)
    if run.returncode != 0:
        return [f"the translation ends with status {run.returncode}: {run.stdout}"]
    return compare(path, q)


def main():
    volpex = os.path.abspath(sys.argv[1])
    if sys.argv[2] == "--generated":
        import random
        count, seed = int(sys.argv[3]), int(sys.argv[4])
        rng = random.Random(seed)
        bad = 0
        with tempfile.TemporaryDirectory() as work:
            for k in range(count):
                path = os.path.join(work, f"gen{k}.bas")
                with open(path, "w") as f:
                    f.write(generated(rng, rng.randint(1, 25)))
                faults = run_one(volpex, path, work)
                if faults:
                    bad += 1
                    print(f"program {k} of seed {seed} FAILS:")
                    print(open(path).read())
                    for fault in faults[:10]:
                        print("  " + fault)
                    if bad >= 3:
                        break
        print(f"{count} generated programs, {bad} against the promise")
        return 1 if bad else 0
    folder = sys.argv[2]
    expected = set()
    listed = os.path.join(folder, "expected_to_fail")
    if os.path.exists(listed):
        expected = {l.split("#")[0].strip() for l in open(listed) if l.split("#")[0].strip()}
    programs = sorted(f for f in os.listdir(folder) if f.endswith(".bas"))
    bad = 0
    with tempfile.TemporaryDirectory() as work:
        for name in programs:
            faults = run_one(volpex, os.path.join(folder, name), work)
            if name in expected:
                print(f"{name}: {'fails, as expected for now' if faults else 'PASSES: take it off expected_to_fail'}")
                if not faults:
                    bad += 1
                continue
            if faults:
                bad += 1
                print(f"{name}: FAILS")
                for fault in faults[:20]:
                    print("  " + fault)
            else:
                print(f"{name}: the same program")
    print(f"{len(programs)} programs, {bad} against the promise")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
