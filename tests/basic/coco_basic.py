#!/usr/bin/env python3
"""A reader of the CoCo's tokenized BASIC programs of its own, for the tests of
-d, -c and --import: the structure of a program as SAVE and CSAVE write it,
checked, and its lines listed as LIST shows them.

  coco_basic.py disk FILE OUTPUT   a program in the disk form ($FF, length, program)
  coco_basic.py bare FILE OUTPUT   a program alone (what a tape's data blocks hold)

checks FILE against OUTPUT, the ASCII program volpex wrote: every link points
at the next line as a program at $2601 has it, the line numbers rise, every
line ends in $00, the program ends in $00 $00 where the bytes end (and, in
the disk form, where the length says), every byte is a token or copied text,
and the listing is OUTPUT's lines (a ? of code may list as PRINT). Prints what
is wrong and exits 1, or exits 0.
"""
import sys

PROGRAM_ADDRESS = 0x2601

STATEMENTS = {
    0x80: "FOR", 0x81: "GO", 0x82: "REM", 0x83: "'", 0x84: "ELSE", 0x85: "IF", 0x86: "DATA", 0x87: "PRINT",
    0x88: "ON", 0x89: "INPUT", 0x8A: "END", 0x8B: "NEXT", 0x8C: "DIM", 0x8D: "READ", 0x8E: "RUN",
    0x8F: "RESTORE", 0x90: "RETURN", 0x91: "STOP", 0x92: "POKE", 0x93: "CONT", 0x94: "LIST", 0x95: "CLEAR",
    0x96: "NEW", 0x97: "CLOAD", 0x98: "CSAVE", 0x99: "OPEN", 0x9A: "CLOSE", 0x9B: "LLIST", 0x9C: "SET",
    0x9D: "RESET", 0x9E: "CLS", 0x9F: "MOTOR", 0xA0: "SOUND", 0xA1: "AUDIO", 0xA2: "EXEC", 0xA3: "SKIPF",
    0xA4: "TAB(", 0xA5: "TO", 0xA6: "SUB", 0xA7: "THEN", 0xA8: "NOT", 0xA9: "STEP", 0xAA: "OFF", 0xAB: "+",
    0xAC: "-", 0xAD: "*", 0xAE: "/", 0xAF: "^", 0xB0: "AND", 0xB1: "OR", 0xB2: ">", 0xB3: "=", 0xB4: "<",
    # Extended Color BASIC
    0xB5: "DEL", 0xB6: "EDIT", 0xB7: "TRON", 0xB8: "TROFF", 0xB9: "DEF", 0xBA: "LET", 0xBB: "LINE",
    0xBC: "PCLS", 0xBD: "PSET", 0xBE: "PRESET", 0xBF: "SCREEN", 0xC0: "PCLEAR", 0xC1: "COLOR", 0xC2: "CIRCLE",
    0xC3: "PAINT", 0xC4: "GET", 0xC5: "PUT", 0xC6: "DRAW", 0xC7: "PCOPY", 0xC8: "PMODE", 0xC9: "PLAY",
    0xCA: "DLOAD", 0xCB: "RENUM", 0xCC: "FN", 0xCD: "USING",
    # Disk Extended Color BASIC
    0xCE: "DIR", 0xCF: "DRIVE", 0xD0: "FIELD", 0xD1: "FILES", 0xD2: "KILL", 0xD3: "LOAD", 0xD4: "LSET",
    0xD5: "MERGE", 0xD6: "RENAME", 0xD7: "RSET", 0xD8: "SAVE", 0xD9: "WRITE", 0xDA: "VERIFY", 0xDB: "UNLOAD",
    0xDC: "DSKINI", 0xDD: "BACKUP", 0xDE: "COPY", 0xDF: "DSKI$", 0xE0: "DSKO$", 0xE1: "DOS",
    # Super Extended Color BASIC
    0xE2: "WIDTH", 0xE3: "PALETTE", 0xE4: "HSCREEN", 0xE5: "LPOKE", 0xE6: "HCLS", 0xE7: "HCOLOR",
    0xE8: "HPAINT", 0xE9: "HCIRCLE", 0xEA: "HLINE", 0xEB: "HGET", 0xEC: "HPUT", 0xED: "HBUFF", 0xEE: "HPRINT",
    0xEF: "ERR", 0xF0: "BRK", 0xF1: "LOCATE", 0xF2: "HSTAT", 0xF3: "HSET", 0xF4: "HRESET", 0xF5: "HDRAW",
    0xF6: "CMP", 0xF7: "RGB", 0xF8: "ATTR",
}
FUNCTIONS = {
    0x80: "SGN", 0x81: "INT", 0x82: "ABS", 0x83: "USR", 0x84: "RND", 0x85: "SIN", 0x86: "PEEK", 0x87: "LEN",
    0x88: "STR$", 0x89: "VAL", 0x8A: "ASC", 0x8B: "CHR$", 0x8C: "EOF", 0x8D: "JOYSTK", 0x8E: "LEFT$",
    0x8F: "RIGHT$", 0x90: "MID$", 0x91: "POINT", 0x92: "INKEY$", 0x93: "MEM",
    0x94: "ATN", 0x95: "COS", 0x96: "TAN", 0x97: "EXP", 0x98: "FIX", 0x99: "LOG", 0x9A: "POS", 0x9B: "SQR",
    0x9C: "HEX$", 0x9D: "VARPTR", 0x9E: "INSTR", 0x9F: "TIMER", 0xA0: "PPOINT", 0xA1: "STRING$",
    0xA2: "CVN", 0xA3: "FREE", 0xA4: "LOC", 0xA5: "LOF", 0xA6: "MKN$", 0xA7: "AS",
    # The CoCo 3's ROM starts its functions at $A9; LIST shows $A8 as LPEEK too.
    0xA8: "LPEEK", 0xA9: "LPEEK", 0xAA: "BUTTON", 0xAB: "HPOINT", 0xAC: "ERNO", 0xAD: "ERLIN",
}


class Damage(Exception):
    pass


def pair(data, at):
    return data[at] << 8 | data[at + 1]


def read_program(data, base=PROGRAM_ADDRESS):
    """The lines of a program as (number, crunched text). `base`: the address
    its first line has, which every link counts from (None: taken from the
    first link)."""
    lines, at = [], 0
    while True:
        if at + 2 > len(data):
            raise Damage(f"no $00 $00 at the end (byte {at})")
        link = pair(data, at)
        if link == 0:
            if at + 2 != len(data):
                raise Damage(f"{len(data) - at - 2} bytes after the end of the program")
            return lines
        if at + 4 > len(data):
            raise Damage(f"a line cut short at byte {at}")
        number = pair(data, at + 2)
        if lines and number <= lines[-1][0]:
            raise Damage(f"line {number} after line {lines[-1][0]}")
        end = data.find(b"\x00", at + 4)
        if end < 0:
            raise Damage(f"line {number} has no $00")
        if base is None:
            base = link - (end + 1)
        # Two bytes wide: past 64 KB, which no CoCo holds, modulo 65,536.
        if link != (base + end + 1) & 0xFFFF:
            raise Damage(f"the link of line {number} is ${link:04X}, not ${(base + end + 1) & 0xFFFF:04X}")
        lines.append((number, bytes(data[at + 4:end])))
        at = end + 1


def list_line(text):
    """A crunched line as LIST shows it: tokens as their keywords, the colon
    stored before ' and ELSE left out, strings, comments and DATA items as
    they stand."""
    out, i, mode = [], 0, "code"  # code, string, rest, data, data-string
    while i < len(text):
        c = text[i]
        if mode == "rest":
            out.append(chr(c))
        elif mode in ("string", "data-string"):
            out.append(chr(c))
            if c == 0x22:
                mode = "code" if mode == "string" else "data"
        elif mode == "data" and c != 0x3A:
            out.append(chr(c))
            if c == 0x22:
                mode = "data-string"
        elif c < 0x80:
            mode = "code"
            if not (c == 0x3A and i + 1 < len(text) and text[i + 1] in (0x83, 0x84)):
                out.append(chr(c))
                if c == 0x22:
                    mode = "string"
        elif c == 0xFF:
            if i + 1 >= len(text) or text[i + 1] not in FUNCTIONS:
                raise Damage(f"$FF {text[i + 1:i + 2].hex()} is no function")
            out.append(FUNCTIONS[text[i + 1]])
            i += 1
        elif c in STATEMENTS:
            out.append(STATEMENTS[c])
            if c in (0x82, 0x83):
                mode = "rest"
            elif c == 0x86:
                mode = "data"
        else:
            raise Damage(f"${c:02X} is no token")
        i += 1
    return "".join(out)


def listing(program, base=PROGRAM_ADDRESS):
    return "".join(f"{n} {list_line(t)}\n" for n, t in read_program(program, base))


def as_loaded(output):
    """The lines of an ASCII program as LOAD enters them, "NUMBER TEXT\\n" each:
    the blanks before and after the digits passed over, by number, the last of
    a number kept, a number alone taking its line out."""
    lines = {}
    for line in output.replace("\r\n", "\n").replace("\r", "\n").split("\n"):
        i = 0
        while i < len(line) and line[i] == " ":
            i += 1
        if i == len(line):
            continue
        number = 0
        while i < len(line) and line[i].isdigit():
            number = number * 10 + int(line[i])
            i += 1
        while i < len(line) and line[i] == " ":
            i += 1
        if i == len(line):
            lines.pop(number, None)
        else:
            lines[number] = line[i:]
    return "".join(f"{n} {lines[n]}\n" for n in sorted(lines))


def lists_as(text, listed):
    """Whether `listed` is `text` but for a ? of code listed as PRINT."""
    i = j = 0
    while i < len(text) and j < len(listed):
        if text[i] == listed[j]:
            i, j = i + 1, j + 1
        elif text[i] == "?" and listed[j:j + 5] == "PRINT":
            i, j = i + 1, j + 5
        else:
            return False
    return i == len(text) and j == len(listed)


def check(data, output, disk_form):
    """The faults of a tokenized program (in the disk form or alone) made from
    the ASCII program `output`; an empty list when none."""
    if disk_form:
        if len(data) < 3 or data[0] != 0xFF:
            return [f"no $FF and length at the start: {data[:3].hex()}"]
        length, data = pair(data, 1), data[3:]
        if length != len(data) & 0xFFFF:
            return [f"the length says {length} bytes, the program has {len(data)}"]
    try:
        listed = listing(data)
    except Damage as e:
        return [str(e)]
    want = as_loaded(output)
    if not lists_as(want, listed):
        wl, ll = want.splitlines(), listed.splitlines()
        for k in range(max(len(wl), len(ll))):
            a = wl[k] if k < len(wl) else "(none)"
            b = ll[k] if k < len(ll) else "(none)"
            if not lists_as(a, b):
                return [f"listed line {k + 1} is {b!r}, the output's is {a!r}"]
        return ["the listing is not the output"]
    return []


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("disk", "bare"):
        print(__doc__)
        return 2
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    with open(sys.argv[3], "rb") as f:
        output = f.read().decode("latin-1")
    faults = check(data, output, sys.argv[1] == "disk")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
