#!/usr/bin/env bash
# vim_quickfix.sh VOLPEX_BINARY SOURCE_DIR
#
# The editor form of -e read as an editor reads it: volpex translates a
# program with an error, warnings and a control character into a file, and Vim
# (`vim -es`, Debian's vim-nox or vim-tiny) reads that file into its quickfix
# list with the errorformat that README.md shows (its "set errorformat=" line,
# taken from the README itself). The list's files, lines, columns, kinds and
# texts must be the messages' own, and the other console lines none of its
# entries. The README's VS Code problem matcher must find the same.
set -uo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: vim_quickfix.sh VOLPEX_BINARY SOURCE_DIR" >&2
  exit 2
fi
volpex="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
readme="$(cd "$2" && pwd)/README.md"
vim="$(command -v vim || command -v vim.tiny || command -v vim.nox || true)"
[[ -n "$vim" ]] || { echo "vim is missing (Debian package vim-nox or vim-tiny)"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir games

efm_line="$(grep -m1 '^set errorformat=' "$readme")"
[[ -n "$efm_line" ]] || { echo "FAIL: README.md shows no 'set errorformat=' line"; exit 1; }

printf '%s\n' \
  'START INPUT "NAME"; A$' \
  ' IF A$ = "" THEN STRAT' \
  'START COLOR = 3' \
  $' PRINT "A\033B"' \
  ' GOTO 77' \
  ' PRINT "UNENDED' >games/guess.bas
"$volpex" games/guess.bas -e -oGUESS.BAS >console.txt
status=$?
[[ $status -eq 1 ]] || { echo "FAIL: volpex exited with $status, expected 1"; cat console.txt; exit 1; }

# Each entry of the list as FILE|LINE|COL|TYPE|TEXT.
cat >dump.vim <<VIM
$efm_line
cfile console.txt
let s:out = []
for s:e in getqflist()
  if s:e.valid
    call add(s:out, bufname(s:e.bufnr) . '|' . s:e.lnum . '|' . s:e.col . '|' . s:e.type . '|' . s:e.text)
  endif
endfor
call writefile(s:out, 'quickfix.txt')
qall!
VIM
"$vim" -u NONE -i NONE -N -es -S dump.vim </dev/null >/dev/null 2>&1
[[ -f quickfix.txt ]] || { echo "FAIL: vim wrote no quickfix list"; exit 1; }

cat >expected.txt <<'TXT'
games/guess.bas|3|0|e|Duplicate line label  - START
games/guess.bas|2|0|w|Jump target is not a label - STRAT
games/guess.bas|3|0|w|Keyword used as a variable - COLOR
games/guess.bas|4|0|n| PRINT "AB"
games/guess.bas|4|10|n|27 at 10
games/guess.bas|6|0|w|Missing end quote - "UNENDED
games/guess.bas|5|0|w|Jump to a line that is not written - 77
TXT
# The control character of line 4 is in the texts as it stands.
sed -i $'s/"AB"/"A\033B"/' expected.txt
if ! diff -u expected.txt quickfix.txt; then
  echo "FAIL: the quickfix list differs (--- expected, +++ vim)"
  echo "console:"; sed 's/^/    /' console.txt
  exit 1
fi

# The VS Code problem matcher of the README: its regexp (a JSON string) finds
# the same entries in the console text.
python3 - "$readme" console.txt expected.txt <<'PY' || exit 1
import json, re, sys
readme = open(sys.argv[1], encoding="utf-8").read()
line = next(l for l in readme.splitlines() if l.strip().startswith('"regexp":'))
pattern = json.loads("{" + line.strip().rstrip(",") + "}")["regexp"]
found = []
for text in open(sys.argv[2], encoding="utf-8", errors="surrogateescape").read().splitlines():
    m = re.match(pattern, text)
    if m:
        kind = {"error": "e", "warning": "w", "note": "n"}[m.group(4)]
        found.append("|".join([m.group(1), m.group(2), m.group(3) or "0", kind, m.group(5)]))
expected = open(sys.argv[3], encoding="utf-8", errors="surrogateescape").read().splitlines()
if found != expected:
    print("FAIL: the VS Code problem matcher finds", found, "expected", expected)
    sys.exit(1)
PY
echo "editor form: 2 passed, 0 failed"
