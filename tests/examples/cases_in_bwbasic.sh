#!/usr/bin/env bash
# Translates the source of some golden cases with volpex and runs the
# translations in bwbasic: what each prints must be what the program means.
#
#     bash tests/examples/cases_in_bwbasic.sh [VOLPEX]
#
# For each NAME below, the one .bas file of tests/cases/NAME/in/ is translated
# in a fresh temporary folder, the translation is run in bwbasic (standard
# input from tests/examples/cases/NAME.input when it exists, else empty) and
# what bwbasic prints, normalised as run_in_bwbasic.sh does it (CRs, the
# banner, the final prompt and blanks at line ends dropped), is compared with
# tests/examples/cases/NAME.expected, written by hand from what the program
# means. A case's translation may warn (bwbasic runs it all the same).
# bwbasic does not read the CoCo's apostrophe comment: for a case with a
# NAME.sed beside its .expected, that sed script is run over the translation
# first (it turns the line-ending "'" into ":REM", which means the same).
#
# Exit status: 0 when every program printed what it should, 1 when one did
# not (a diff is shown), 2 when volpex or bwbasic is missing.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
volpex=${1:-$root/build/volpex}
case $volpex in
    /*) ;;
    *) volpex=$PWD/$volpex ;;
esac
if [ ! -x "$volpex" ]; then
    echo "cases_in_bwbasic: no volpex binary at $volpex (run make build first)" >&2
    exit 2
fi
if ! command -v bwbasic >/dev/null 2>&1; then
    echo "cases_in_bwbasic: bwbasic is not installed (apt-get install -y bwbasic)" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

normalise() {
    tr -d '\r' <"$1" |
        awk 'NR <= 4 && (/^Bywater BASIC Interpreter/ || /^Copyright \(c\)/ || /^ $/) { next } { print }' |
        sed -e '$ s/bwBASIC: $//' -e 's/[ \t]*$//' |
        awk '{ lines[NR] = $0 } END { n = NR; while (n > 0 && lines[n] == "") n--; for (i = 1; i <= n; i++) print lines[i] }'
}

failed=0
for name in $(cd "$here/cases" && ls *.expected | sed 's/\.expected$//'); do
    dir=$work/$name
    mkdir -p "$dir"
    source=$(ls "$root/tests/cases/$name/in/"*.bas)
    if ! (cd "$dir" && "$volpex" "$source" -q -oprogram.bas >volpex.log 2>&1); then
        echo "FAIL $name: volpex did not end with status 0:"
        cat "$dir/volpex.log"
        failed=1
        continue
    fi
    if [ -f "$here/cases/$name.sed" ]; then
        sed -f "$here/cases/$name.sed" "$dir/program.bas" >"$dir/program.sed.bas" &&
            mv "$dir/program.sed.bas" "$dir/program.bas"
    fi
    input=/dev/null
    [ -f "$here/cases/$name.input" ] && input=$here/cases/$name.input
    (cd "$dir" && timeout 60 bwbasic program.bas <"$input" >raw.txt 2>&1)
    normalise "$dir/raw.txt" >"$dir/actual.txt"
    if diff -u "$here/cases/$name.expected" "$dir/actual.txt" >"$dir/diff.txt"; then
        echo "ok   $name"
    else
        echo "FAIL $name: bwbasic's output differs from cases/$name.expected:"
        cat "$dir/diff.txt"
        failed=1
    fi
done
exit $failed
