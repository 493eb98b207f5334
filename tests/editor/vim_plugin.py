#!/usr/bin/env python3
"""vim_plugin.py VOLPEX_BINARY SOURCE_DIR

The Vim plugin of editors/vim installed as a package (pack/*/start), in a
headless Vim (vim -es) started as a user's vimrc starts it: the file type
of *.vbas files and of the *.bas files whose first lines show the dialect
(and not of other BASIC files); the syntax group at every place the
grammar's tests (tests/editor/grammar/*.vbas) name a scope, by the pairs of
groups.txt, and at every keyword of volpex's table; the ftplugin's settings
and the compiler's errorformat, which is the README's; and :make, which
translates the file with -e into the output folder it makes, and fills the
quickfix list with the files, lines, columns and kinds of the messages.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

if len(sys.argv) != 3:
    sys.exit("usage: vim_plugin.py VOLPEX_BINARY SOURCE_DIR")
volpex = os.path.abspath(sys.argv[1])
root = os.path.abspath(sys.argv[2])
vim = shutil.which("vim") or shutil.which("vim.nox") or shutil.which("vim.basic")
if not vim:
    print("skipped: vim is missing (Debian package vim-nox)")
    sys.exit(77)
features = subprocess.run([vim, "--version"], capture_output=True, text=True).stdout
if "+syntax" not in features or "+eval" not in features:
    print(f"skipped: {vim} has no +syntax or +eval (Debian package vim-nox has them)")
    sys.exit(77)

passed = failed = 0


def check(condition, what):
    global passed, failed
    if condition:
        passed += 1
    else:
        failed += 1
        print("FAIL:", what)
    return condition


work = tempfile.mkdtemp(prefix="volpex-vim-")
try:
    start = os.path.join(work, "pack", "volpex", "start")
    os.makedirs(start)
    os.symlink(os.path.join(root, "editors", "vim"), os.path.join(start, "volpex"))
    with open(os.path.join(work, "vimrc"), "w") as f:
        f.write(f"set nocompatible\nset packpath={work}\nfiletype plugin on\nsyntax on\n")

    def write(name, text):
        path = os.path.join(work, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="latin-1", newline="") as f:
            f.write(text)
        return path

    # --- the file types ---------------------------------------------------
    filetypes = {
        "games/guess.vbas": ("TOP INPUT A$\n GOTO TOP\n", "volpex"),
        "labels.bas": ("' A GAME\nMAIN_LOOP GOSUB DRAW_BOARD\n GOTO MAIN_LOOP\n", "volpex"),
        "directive.bas": (" PRINT 1\n#CONSTANT LIVES = 3\n", "volpex"),
        "numbered.bas": ('10 PRINT "HELLO"\n20 GOTO 10\n', "basic"),
        "qbasic.bas": ('DECLARE SUB Show ()\nCLS\nPRINT "HI"\nSUB Show\nEND SUB\n', "basic"),
        "fb.bas": ('#include "fbgfx.bi"\nScreen 12\nMAIN_LOOP Print 1\n', "freebasic"),
        "vb.bas": ('Attribute VB_Name = "Module1"\nOption Explicit\n', "vb"),
        "late.bas": (" PRINT 1\n" * 60 + "LATE_LABEL PRINT 2\n", "basic"),
    }
    for name, (text, _) in filetypes.items():
        write(name, text)

    # --- the places of the grammar's tests --------------------------------
    groups = {}
    for line in open(os.path.join(root, "tests", "editor", "groups.txt")):
        if line.strip() and not line.startswith("#"):
            scope, *names = line.split()
            groups[scope] = names
    places = []  # [file, line, column (1-based), accepted groups, refused groups, what]
    starts = []  # [file, line]: each line's items start on it

    grammar_tests = os.path.join(root, "tests", "editor", "grammar")
    for name in sorted(os.listdir(grammar_tests)):
        if not name.endswith(".vbas"):
            continue
        path = os.path.join(grammar_tests, name)
        lines = open(path, encoding="utf-8").read().split("\n")
        source = None
        for number, text in enumerate(lines, 1):
            if text:
                starts.append([path, number])
            m = re.match(r"^'(\s*)(\^+|<-+)\s+(.*)$", text)
            if not m or source is None:
                if not text.startswith("'"):
                    source = (number, text)
                continue
            if m.group(2).startswith("<"):
                columns = range(0, len(m.group(2)) - 1)
            else:
                first = 1 + len(m.group(1))
                columns = range(first, first + len(m.group(2)))
            positive, _, negative = m.group(3).partition(" - ")
            mapped = [s for s in positive.split() if s in groups]
            if not mapped:
                continue
            refused = [g for s in negative.split() if s in groups for g in groups[s]]
            for c in columns:
                if c < len(source[1]) and source[1][c] not in " \t":
                    places.append([path, source[0], c + 1, groups[mapped[-1]], refused,
                                   f"{name}:{source[0]}:{c + 1} ({source[1][c]!r}, {mapped[-1]})"])

    # --- every keyword of volpex's table ----------------------------------
    table = open(os.path.join(root, "src", "tables", "keywords.cpp")).read()
    table = table[table.index("datav[DATAV_SIZE]"):]
    keywords = []
    for m in re.finditer(r'"((?:[^"\\]|\\.)*)"', table):
        if m.group(1) == "\\\\":
            break
        if m.group(1) and m.group(1) not in keywords:
            keywords.append(m.group(1))
    keyword_lines = []
    for k in keywords:
        keyword_lines += [f" {k} 1", f" {k.lower()} 1"]
    keyword_file = write("keywords.vbas", "\n".join(keyword_lines) + "\n")
    keyword_groups = ["volpexControl", "volpexStatement", "volpexFunction", "volpexOperator", "volpexDirective",
                      "volpexKept", "volpexRem"]
    for number, text in enumerate(keyword_lines, 1):
        places.append([keyword_file, number, 2, keyword_groups, [], f"keyword {text.strip()}"])

    # --- :make ------------------------------------------------------------
    guess = write("games/guess.vbas",
                  'TOP INPUT "NAME"; A$\nTOP PRINT 1\n IF A$ = "" THEN TOPP\n PRINT "A\x1bB"\n GOTO TOP\n')
    write("games/clean.vbas", " PRINT 1\n")
    expected_make = [
        [guess, 2, 0, "e", "Duplicate line label  - TOP"],
        [guess, 3, 0, "w", "Jump target is not a label - TOPP"],
        [guess, 4, 0, "n", ' PRINT "A\x1bB"'],
        [guess, 4, 10, "n", "27 at 10"],
    ]

    with open(os.path.join(work, "places.json"), "w") as f:
        json.dump({"places": places, "starts": starts, "filetypes": [os.path.join(work, n) for n in filetypes]}, f)
    efm = re.search(r"^set errorformat=(.*)$", open(os.path.join(root, "README.md")).read(), re.M).group(1)

    script = os.path.join(work, "query.vim")
    with open(script, "w") as f:
        f.write(r"""
let s:in = json_decode(join(readfile('places.json'), "\n"))
let s:out = {'filetypes': [], 'places': []}
for s:file in s:in.filetypes
  execute 'edit' fnameescape(s:file)
  call add(s:out.filetypes, &filetype)
  bwipeout!
endfor
let s:open = ''
for s:p in s:in.places
  if s:p[0] !=# s:open
    execute 'edit' fnameescape(s:p[0])
    let s:open = s:p[0]
  endif
  call add(s:out.places, synIDattr(synID(s:p[1], s:p[2], 1), 'name'))
endfor
let s:out.starts = []
for s:p in s:in.starts
  if s:p[0] !=# s:open
    execute 'edit' fnameescape(s:p[0])
    let s:open = s:p[0]
  endif
  call add(s:out.starts, map(synstack(s:p[1], 1), 'synIDattr(v:val, "name")'))
endfor
let s:out.keywords = volpex#Keywords()
execute 'edit' fnameescape('games/guess.vbas')
let s:out.settings = {'filetype': &filetype, 'commentstring': &commentstring, 'comments': &comments,
      \ 'errorformat': &errorformat, 'undo': exists('b:undo_ftplugin'), 'compiler': get(b:, 'current_compiler', '')}
let g:volpex_program = '""" + volpex.replace("'", "''") + r"""'
compiler volpex
let s:out.settings.makeprg = &makeprg
silent make
let s:out.make = map(getqflist(), {_, e -> [fnamemodify(bufname(e.bufnr), ':p'), e.lnum, e.col, e.type, e.text, e.valid]})
execute 'edit' fnameescape('games/clean.vbas')
silent make -d%:p:h/coco/GAMES.DSK
let s:out.clean = [len(filter(getqflist(), 'v:val.valid')), v:shell_error]
call writefile([json_encode(s:out)], 'answers.json')
qall!
""")
    env = dict(os.environ, HOME=work)
    run = subprocess.run([vim, "-u", os.path.join(work, "vimrc"), "-i", "NONE", "-N", "-es", "-S", script],
                         cwd=work, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    answers_file = os.path.join(work, "answers.json")
    if not check(os.path.exists(answers_file), f"vim answered (status {run.returncode}): {run.stdout}{run.stderr}"):
        sys.exit(1)
    answers = json.load(open(answers_file))

    for (name, (_, want)), got in zip(filetypes.items(), answers["filetypes"]):
        check(got == want, f"{name}: the file type is {got!r}, expected {want!r}")
    wrong = 0
    for place, got in zip(places, answers["places"]):
        _, _, _, accepted, refused, what = place
        if not (got in accepted and got not in refused):
            wrong += 1
            check(False, f"{what}: the Vim group is {got!r}, expected {' or '.join(accepted)}")
    check(wrong == 0 and len(places) > 500, f"the groups at {len(places)} places")
    line_groups = {"volpexComment", "volpexCodeLine", "volpexLabel", "volpexDirectiveLine", "volpexConstantLine",
                   "volpexTrace"}
    leaks = [f"{os.path.basename(p[0])}:{p[1]} {'>'.join(stack)}" for p, stack in zip(starts, answers["starts"])
             if not stack or stack[0] not in line_groups or stack[1:] not in ([], ["volpexDirective"])]
    check(not leaks and len(starts) > 200, f"every line's items start on it ({len(starts)} lines): {leaks}")
    check(sorted(answers["keywords"]) == sorted(k for k in keywords if k != "?"),
          "the keywords of the .bas detection (autoload/volpex.vim) are volpex's")

    s = answers["settings"]
    check(s["filetype"] == "volpex" and s["compiler"] == "volpex" and s["undo"],
          f"the ftplugin sets the compiler and b:undo_ftplugin: {s}")
    check(s["commentstring"] == "' %s" and s["comments"] == ":'", f"the comment settings: {s}")
    check(s["errorformat"] == efm.replace("\\ ", " "), f"the errorformat is the README's: {s['errorformat']}")
    check(volpex in s["makeprg"] and " -e " in s["makeprg"], f"makeprg: {s['makeprg']}")
    made = [e[:5] for e in answers["make"] if e[5]]
    check(made == expected_make, f":make fills the quickfix list:\n    {made}\n    expected {expected_make}")
    check(os.path.isfile(os.path.join(work, "games", "coco", "GUESS.BAS")), ":make writes coco/GUESS.BAS beside the source")
    disk = os.path.join(work, "games", "coco", "GAMES.DSK")
    check(answers["clean"] == [0, 0] and os.path.isfile(disk) and os.path.getsize(disk) == 161280,
          f":make's arguments reach volpex, % expanded (-d%:p:h/coco/GAMES.DSK): {answers['clean']}")
finally:
    shutil.rmtree(work, ignore_errors=True)

print(f"vim plugin: {passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
