#!/usr/bin/env python3
"""Every statement number the translator announces to the trace is a
statement of the table in src/trace/statements.cpp.

A step announces its statement through ST(n), and some through a function
that takes the number and hands it on: the _or_stop forms of let and join
(the number of a string overflow), enter_row(first) (first to first + 4),
scanned_loop and lookup_loop (the comparison and the NEXT). Which parameters
of which functions carry a statement is found in the sources themselves: a
parameter of type int that the body hands to ST or to such a parameter of
another function (as itself, or plus a number) carries one. Then every call
of such a function gives its numbers: a literal, a loop
`for (int s = A; s <= B; ++s) ST(s)`, or a parameter of the function it
stands in that carries a statement itself (its callers give the numbers).
Any other argument cannot be read here, and fails the test, as does a number
that is not in the table.

usage: statement_numbers.py SRC_DIR
"""
import pathlib
import re
import sys

# The roots: ST announces its argument; the slow forms of the assignments
# report it with a string overflow.
ROOTS = {"ST": {0: {0}}, "join_or_stop_slow": {0: {0}}, "let_or_stop_slow": {0: {0}}}
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "static_assert", "alignof", "decltype"}
IDENT = r"[A-Za-z_]\w*"
CALL = re.compile(r"(?<![\w.])(?<!->)(" + IDENT + r")\s*\(")
DEFINITION = re.compile(r"(?<![\w.>:])(" + IDENT + r")\s*\(([^()]*)\)\s*(?:const\s*)?(?:noexcept\s*)?\{")
# A lambda given a name: `auto append = [&](int stmt, ...) {`, taken as a function.
LAMBDA = re.compile(r"\bauto\s+(" + IDENT + r")\s*=\s*\[[^\]]*\]\s*\(([^()]*)\)[^{;]*\{")
INT_PARAM = re.compile(r"^(?:const\s+)?int\s+(" + IDENT + r")$")
FORWARD = re.compile(r"^(" + IDENT + r")(?:\s*\+\s*(\d+))?$")
ST_LOOP = re.compile(
    r"for\s*\(\s*int\s+(" + IDENT + r")\s*=\s*(\d+)\s*;\s*\1\s*<=\s*(\d+)\s*;\s*\+\+\s*\1\s*\)\s*\{?\s*ST\s*\(\s*\1\s*\)")


def strip(text):
    """The text with its comments and the insides of its literals blanked,
    every offset kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (j - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def closing(text, start):
    """The offset of the bracket that closes the one at `start`."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] in "([{":
            depth += 1
        elif text[i] in ")]}":
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def arguments(text, open_paren):
    """The arguments of the call whose "(" is at open_paren, split at the
    commas of its own level."""
    end = closing(text, open_paren)
    args, depth, begin = [], 0, open_paren + 1
    for i in range(open_paren + 1, end):
        if text[i] in "([{":
            depth += 1
        elif text[i] in ")]}":
            depth -= 1
        elif text[i] == "," and depth == 0:
            args.append(text[begin:i].strip())
            begin = i + 1
    last = text[begin:end].strip()
    if last or args:
        args.append(last)
    return args


def is_declared(arg):
    """A parameter (`int stmt`), not an argument: the match is a declaration."""
    return re.match(r"^(?:const\s+)?[\w:<>]+(?:\s*[&*]\s*|\s+)" + IDENT + r"(?:\s*=.*)?$", arg) is not None


class Source:
    def __init__(self, path, rel):
        self.rel = rel
        self.raw = path.read_text(encoding="utf-8")
        self.text = strip(self.raw)
        # Function bodies: name, its int parameters by position, the span.
        self.functions = []
        for m in list(DEFINITION.finditer(self.text)) + list(LAMBDA.finditer(self.text)):
            if m.group(1) in KEYWORDS:
                continue
            params = {}
            for i, p in enumerate(m.group(2).split(",")):
                pm = INT_PARAM.match(re.sub(r"\s*=.*$", "", p.strip(), flags=re.S))
                if pm:
                    params[pm.group(1)] = i
            brace = m.end() - 1
            self.functions.append((m.group(1), params, brace, closing(self.text, brace)))
        self.loops = [(m.start(), m.end(), int(m.group(2)), int(m.group(3))) for m in ST_LOOP.finditer(self.text)]

    def line(self, at):
        return self.text.count("\n", 0, at) + 1

    def enclosing(self, at):
        inner = None
        for f in self.functions:
            if f[2] < at < f[3] and (inner is None or f[2] > inner[2]):
                inner = f
        return inner

    def calls(self, carriers):
        """Each call of a function in `carriers`: (offset, name, position, argument)."""
        for m in CALL.finditer(self.text):
            name = m.group(1)
            if name not in carriers:
                continue
            args = arguments(self.text, m.end() - 1)
            for position in carriers[name]:
                if position < len(args) and not is_declared(args[position]):
                    yield m.start(), name, position, args[position]


def main():
    src = pathlib.Path(sys.argv[1])
    sources = [Source(p, p.relative_to(src)) for p in sorted(src.rglob("*")) if p.suffix in (".cpp", ".hpp")]

    table_text = (src / "trace" / "statements.cpp").read_text(encoding="utf-8")
    table = [int(n) for n in re.findall(r"^\s*\{(\d+),\s*[LEP],", table_text, re.M)]
    limits = (src / "trace" / "statements.hpp").read_text(encoding="utf-8")
    first = int(re.search(r"FIRST_STATEMENT\s*=\s*(\d+)", limits).group(1))
    last = int(re.search(r"LAST_STATEMENT\s*=\s*(\d+)", limits).group(1))
    faults = []
    if not table:
        faults.append("trace/statements.cpp: no statement found in STATEMENTS")
    if table != sorted(set(table)):
        faults.append("trace/statements.cpp: STATEMENTS is not in ascending order of unique numbers")
    if table and (table[0] != first or table[-1] != last):
        faults.append(f"trace/statements.cpp: STATEMENTS runs {table[0]}..{table[-1]}, "
                      f"statements.hpp says {first}..{last}")
    known = set(table)

    # Which parameters carry a statement, and the offsets they add: to a
    # fixed point, from the roots.
    carriers = {name: {p: set(o) for p, o in by.items()} for name, by in ROOTS.items()}
    changed = True
    while changed:
        changed = False
        for s in sources:
            for at, name, position, arg in list(s.calls(carriers)):
                m = FORWARD.match(arg)
                f = s.enclosing(at)
                if not m or f is None or m.group(1) not in f[1]:
                    continue
                offsets = {int(m.group(2) or 0) + o for o in carriers[name][position]}
                mine = carriers.setdefault(f[0], {}).setdefault(f[1][m.group(1)], set())
                if not offsets <= mine:
                    mine |= offsets
                    changed = True

    announced = {}
    for s in sources:
        for at, name, position, arg in s.calls(carriers):
            offsets = carriers[name][position]
            where = f"{s.rel}:{s.line(at)}"
            if re.fullmatch(r"\d+", arg):
                numbers = {int(arg) + o for o in offsets}
            else:
                loop = next((lp for lp in s.loops if lp[0] <= at < lp[1]), None)
                m = FORWARD.match(arg)
                f = s.enclosing(at)
                if name == "ST" and loop is not None and arg == re.match(r"for\s*\(\s*int\s+(\w+)", s.text[loop[0]:]).group(1):
                    numbers = set(range(loop[2], loop[3] + 1))
                elif m and f is not None and m.group(1) in f[1] and f[1][m.group(1)] in carriers.get(f[0], {}):
                    continue  # handed on: the callers of f[0] give the numbers
                else:
                    faults.append(f"{where}: {name}({arg}): a statement number that cannot be read from the source")
                    continue
            for n in numbers:
                announced.setdefault(n, []).append(where)

    for n in sorted(announced):
        if n not in known:
            for where in announced[n]:
                faults.append(f"{where}: statement {n} is announced but is not in STATEMENTS")
    if not announced:
        faults.append("no statement number found in the sources")

    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(announced)} statement numbers announced, all among the {len(table)} statements of the table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
