#!/usr/bin/env bash
# Translates the example programs with volpex and runs the translations in bwbasic.
#
# Run it from anywhere:
#
#     bash tests/examples/run_in_bwbasic.sh [VOLPEX]
#
# VOLPEX is the volpex binary to test (default: build/volpex of this repository;
# build it first with `make build`). bwbasic is Debian's Bywater BASIC
# interpreter: `apt-get install -y bwbasic`.
#
# For each NAME below, examples/NAME.bas is translated in a fresh temporary
# folder (volpex writes bug.bas there), the translation is run in bwbasic with
# tests/examples/NAME.input as its standard input, and what bwbasic prints is
# compared with tests/examples/NAME.expected. Before the comparison the output
# is normalised: CRs are dropped, bwbasic's banner (its first lines: the name,
# the copyright lines and a line holding one blank) is removed, the "bwBASIC: "
# prompt that bwbasic prints once the program has ended and standard input is
# used up is removed, and blanks at line ends are dropped.
#
# The inputs answer every INPUT statement and nothing more: bwbasic runs any
# input left over after END as immediate commands, which would show in the diff.
#
# Exit status: 0 when every program printed what it should, 1 when one did
# not (a diff is shown), 2 when volpex or bwbasic is missing.
#
# To bless a new expected output after a deliberate change to a program:
#     bash tests/examples/run_in_bwbasic.sh --bless [VOLPEX]
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

bless=0
if [ "${1:-}" = "--bless" ]; then
    bless=1
    shift
fi
volpex=${1:-$root/build/volpex}
case $volpex in
    /*) ;;
    *) volpex=$PWD/$volpex ;;
esac

if [ ! -x "$volpex" ]; then
    echo "run_in_bwbasic: no volpex binary at $volpex (run make build first)" >&2
    exit 2
fi
if ! command -v bwbasic >/dev/null 2>&1; then
    echo "run_in_bwbasic: bwbasic is not installed (apt-get install -y bwbasic)" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# normalise RAW: drop CRs, the banner, the final prompt and blanks at line ends
normalise() {
    tr -d '\r' <"$1" |
        awk 'NR <= 4 && (/^Bywater BASIC Interpreter/ || /^Copyright \(c\)/ || /^ $/) { next } { print }' |
        sed -e '$ s/bwBASIC: $//' -e 's/[ \t]*$//' |
        awk '{ lines[NR] = $0 } END { n = NR; while (n > 0 && lines[n] == "") n--; for (i = 1; i <= n; i++) print lines[i] }'
}

failed=0
for name in menu_game data_read; do
    dir=$work/$name
    mkdir -p "$dir"
    if ! (cd "$dir" && "$volpex" "$root/examples/$name.bas" -q "-o$name.out.bas" >volpex.log 2>&1); then
        echo "FAIL $name: volpex did not end with status 0:"
        cat "$dir/volpex.log"
        failed=1
        continue
    fi
    if [ -s "$dir/volpex.log" ]; then
        echo "FAIL $name: volpex printed messages:"
        cat "$dir/volpex.log"
        failed=1
        continue
    fi
    (cd "$dir" && timeout 60 bwbasic "$name.out.bas" <"$here/$name.input" >raw.txt 2>&1)
    normalise "$dir/raw.txt" >"$dir/actual.txt"
    if [ $bless = 1 ]; then
        cp "$dir/actual.txt" "$here/$name.expected"
        echo "blessed $name"
    elif diff -u "$here/$name.expected" "$dir/actual.txt" >"$dir/diff.txt"; then
        echo "ok   $name"
    else
        echo "FAIL $name: bwbasic's output differs from $name.expected:"
        cat "$dir/diff.txt"
        failed=1
    fi
done
exit $failed
