#!/usr/bin/env bash
# man_page.sh VOLPEX_BINARY SOURCE_DIR
#
# The manual page SOURCE_DIR/doc/volpex.1 renders without a warning, both
# through man (as `man -l` shows it) and through groff with every warning on,
# no rendered line is wider than the 80 columns it is set for, and the
# example of its EXAMPLES section is what volpex really writes: the .EX block
# after the roff comment "example: source" is translated and compared with
# the block after "example: output".
set -uo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: man_page.sh VOLPEX_BINARY SOURCE_DIR" >&2
  exit 2
fi
volpex="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
page="$2/doc/volpex.1"
[[ -f "$page" ]] || { echo "no manual page at $page"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! command -v man >/dev/null || ! command -v groff >/dev/null; then
  echo "man or groff is missing: install the Debian packages man-db and groff-base"
  exit 1
fi

LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" \
  >"$work/page.txt" 2>"$work/man.err"
status=$?
(( status == 0 )) || fail "man exited with $status"
if [[ -s "$work/man.err" ]]; then
  fail "man printed warnings:"; sed 's/^/    /' "$work/man.err"
fi
[[ -s "$work/page.txt" ]] || fail "man rendered nothing"

LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>"$work/groff.err"
status=$?
(( status == 0 )) || fail "groff exited with $status"
if [[ -s "$work/groff.err" ]]; then
  fail "groff -ww printed warnings:"; sed 's/^/    /' "$work/groff.err"
fi

if LC_ALL=C.UTF-8 awk 'length > 80 { printf "    %d: %s\n", NR, $0; bad = 1 } END { exit !bad }' \
    "$work/page.txt"; then
  fail "rendered lines wider than 80 columns (above)"
fi

for section in NAME SYNOPSIS DESCRIPTION OPTIONS "THE SOURCE DIALECT" FILES "EXIT STATUS" \
               DIAGNOSTICS LIMITS EXAMPLES; do
  grep -qx "$section" "$work/page.txt" || fail "no section $section"
done

# The example: the lines between .EX and .EE after each marker, with the
# roff escapes the page uses turned back into plain characters.
extract() {
  awk -v want="$1" '
    $0 ~ "^\\.\\\\\" example: " want "( |$)" { armed = 1; next }
    armed && /^\.EX/ { inside = 1; next }
    inside && /^\.EE/ { exit }
    inside { print }
  ' "$page" | sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\&//g' -e 's/\\e/\\/g'
}
extract source >"$work/example.bas"
extract output >"$work/example.want"
if [[ ! -s "$work/example.bas" || ! -s "$work/example.want" ]]; then
  fail "the EXAMPLES section has no marked source or output block"
else
  mkdir "$work/run"
  cp "$work/example.bas" "$work/run/example.bas"
  (cd "$work/run" && "$volpex" example.bas -q -oexample.out </dev/null >stdout 2>&1)
  status=$?
  (( status == 0 )) || { fail "volpex exited with $status on the example:"; sed 's/^/    /' "$work/run/stdout"; }
  tr -d '\r' <"$work/run/example.out" >"$work/example.got"
  if ! cmp -s "$work/example.want" "$work/example.got"; then
    fail "the example's output differs from the manual page (--- page, +++ volpex):"
    diff -u --label page --label volpex "$work/example.want" "$work/example.got" | sed 's/^/    /'
  fi
fi

if (( failed )); then
  echo "manual page: 0 passed, 1 failed"
  exit 1
fi
echo "manual page: 1 passed, 0 failed"
