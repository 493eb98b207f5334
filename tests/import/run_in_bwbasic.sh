#!/usr/bin/env bash
# run_in_bwbasic.sh VOLPEX PROGRAM_DIR NAME...
#
# Each numbered program NAME.bas of PROGRAM_DIR, which uses only classic
# BASIC, is imported with volpex --import and translated back; the original
# and the translation run in bwbasic, and what they print must be the same
# (and not nothing).
set -u
volpex=$1 dir=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for name in "$@"; do
    if ! "$volpex" --import "$dir/$name.bas" "-o$work/$name.src" -q >"$work/log" 2>&1 ||
       ! "$volpex" "$work/$name.src" "-o$work/$name.out" -q >>"$work/log" 2>&1 || [ -s "$work/log" ]; then
        echo "FAIL $name: volpex:"; cat "$work/log"; failed=1; continue
    fi
    tr -d '\r' <"$work/$name.out" >"$work/$name.back.bas"
    (cd "$work" && timeout 30 bwbasic "$dir/$name.bas" </dev/null >"$name.before" 2>&1)
    (cd "$work" && timeout 30 bwbasic "$name.back.bas" </dev/null >"$name.after" 2>&1)
    if ! grep -q '[0-9A-Z]' "$work/$name.before"; then
        echo "FAIL $name: the original prints nothing in bwbasic"; failed=1
    elif diff -u "$work/$name.before" "$work/$name.after"; then
        echo "ok   $name"
    else
        echo "FAIL $name: the translation prints otherwise"; failed=1
    fi
done
exit $failed
