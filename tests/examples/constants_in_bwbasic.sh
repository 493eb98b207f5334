#!/usr/bin/env bash
# Computed constants against bwbasic: each expression below is defined as a
# #CONSTANT and also written out as it stands; the translation prints both
# in bwbasic, which must print the same for each line, and where the value is
# an integer (under 1E+09) volpex writes it as bwbasic prints it, without the
# leading blank. bwbasic prints other numbers with 7 decimals, so the
# 9-digit form is compared through what bwbasic makes of it: the same to the
# 9 significant digits volpex writes, and to the digits bwbasic prints. Expressions
# with a unary minus before "^" are left out: bwbasic reads -2^2 as (-2)^2,
# the CoCo as -(2^2). volpex computes "^" as the CoCo does, by its LOG and EXP,
# which can be off in the ninth digit (2 ^ 20 is 1048576.01 there): an
# expression with "^" is held to 3 parts in 10^8 of bwbasic's value.
#
#     bash tests/examples/constants_in_bwbasic.sh [VOLPEX]
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
volpex=${1:-$root/build/volpex}
command -v bwbasic >/dev/null 2>&1 || { echo "bwbasic is not installed (apt-get install -y bwbasic)"; exit 2; }
[ -x "$volpex" ] || { echo "no volpex binary at $volpex"; exit 2; }

expressions=(
    "2*3" "1/2" "- 5" "10 - 2 - 3" "100 / 10 / 5" "2 ^ 3 ^ 2" "2 + 3 * 4 ^ 2" "(2 + 3) * (4 - 1)"
    "1 / 3" "2 / 3" "10 / 3" "-1 / 3" "100 / 7" "1000 * 1000 * 999" "2 ^ 20" "2 ^ -1" "3 / 200"
    "1 / 100" "7 / 8 - 1" "12 - 8" "1024 + 511" "-12 / 8" "22 / 7 * 100" "4 * (1 - 3)" "1.25 * 8"
    "123456789 + 0" "987654321 - 1" "5 / 4 / 2" "2 ^ 0.5" "1 - 2 ^ -3"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
    i=0
    for e in "${expressions[@]}"; do
        echo "#CONSTANT C$i = $e"
        i=$((i + 1))
    done
    i=0
    for e in "${expressions[@]}"; do
        echo " PRINT C$i; \"=\"; ($e)"
        i=$((i + 1))
    done
    echo " END"
} >"$work/src.bas"
if ! (cd "$work" && "$volpex" src.bas -q -oout.bas >volpex.log 2>&1) || [ -s "$work/volpex.log" ]; then
    echo "FAIL: volpex did not translate the expressions cleanly:"
    cat "$work/volpex.log"
    exit 1
fi
(cd "$work" && timeout 60 bwbasic out.bas </dev/null 2>&1 | tr -d '\r' | grep '=' >printed.txt)

failed=0
i=0
while IFS= read -r line; do
    e=${expressions[$i]}
    written=$(tr -d '\r' <"$work/out.bas" | sed -n "$((i + 1))p" | sed -e 's/^[0-9]* PRINT //' -e 's/; "=".*//')
    value=${line%%=*}
    value=$(echo "$value" | sed -e 's/^ *//' -e 's/ *$//')
    computed=${line#*=}
    computed=$(echo "$computed" | sed -e 's/^ *//' -e 's/ *$//')
    power=0
    [[ $e == *"^"* ]] && power=1
    if ! awk -v a="$value" -v b="$computed" -v p="$power" 'BEGIN { d = a - b; if (d < 0) d = -d; m = b < 0 ? -b : b
                                                  exit !(d <= (p ? 3e-8 : 5e-9) * m + 5e-8) }'; then
        echo "FAIL $e: volpex wrote $written, which bwbasic prints as $value; bwbasic computes $computed"
        failed=1
    elif [ "$power" = 0 ] && [[ $computed =~ ^-?[0-9]+$ ]] && [ "$written" != "$computed" ]; then
        echo "FAIL $e: volpex wrote $written, bwbasic prints $computed"
        failed=1
    else
        echo "ok   $e = $written"
    fi
    i=$((i + 1))
done <"$work/printed.txt"
if [ "$i" != "${#expressions[@]}" ]; then
    echo "FAIL: bwbasic printed $i of ${#expressions[@]} lines"
    cat "$work/printed.txt"
    failed=1
fi
exit $failed
