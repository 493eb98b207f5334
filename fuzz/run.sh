#!/usr/bin/env bash
# Runs the fuzz targets for a bounded time: fuzz/run.sh [SECONDS] [LIBFUZZER_ARGS...]
# SECONDS (default 300) is split evenly among the targets: FUZZ_TARGETS, default
# "volpex import constants pack" (fuzz/fuzz_NAME.cpp; FUZZ_TARGETS=lsp fuzzes the
# language server). FUZZ_BUILD is the folder (default
# build-fuzz/) of the targets, their seed corpora (corpus/ for volpex, corpus-NAME/
# for the others), made from the golden cases' sources, and findings/ (NAME-crash-...).
# Every target runs; the status is 1 when one of them found something.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-300}"; shift || true
read -r -a targets <<< "${FUZZ_TARGETS:-volpex import constants pack}"
build="${FUZZ_BUILD:-build-fuzz}"
case "$build" in /*) ;; *) build="$top/$build" ;; esac
each=$(( seconds / ${#targets[@]} ))
[ "$each" -gt 0 ] || each=1
outs=()
for t in "${targets[@]}"; do outs+=("$build/fuzz_$t"); done
"$top/fuzz/build.sh" "${outs[@]}" >/dev/null
mkdir -p "$build/findings"

# A seed file: the switch byte (octal), then a file's first 64 KiB.
seed() {
  { printf "\\$1"; head -c 65536 "$2"; } > "$3"
}

seeds_volpex() {
  local corpus="$1" f name
  # The switch byte 0 (no switches) followed by each case's source.
  for f in "$top"/tests/cases/*/in/*.bas "$top"/examples/*.bas; do
    [ -f "$f" ] || continue
    name="seed-$(basename "$(dirname "$(dirname "$f")")")-$(basename "$f")"
    seed 000 "$f" "$corpus/$name"
  done
  # And the examples with -d (switch byte 8): their first bytes are the image's
  # allocation table and directory, one seed with a sound table and one file.
  # And with -c (switch byte 64), with -d too (72).
  for f in "$top"/examples/*.bas; do
    seed 010 "$f" "$corpus/seed-disk-$(basename "$f")"
    seed 100 "$f" "$corpus/seed-tape-$(basename "$f")"
    seed 110 "$f" "$corpus/seed-disk-tape-$(basename "$f")"
  done
  python3 - "$corpus/seed-disk-sound" "$top/examples/demo.bas" <<'PY'
import sys
fat = bytearray(b"\xff" * 256)
fat[0] = 0xC1
entry = b"DEMO    BAS" + bytes([0, 0xFF, 0, 0, 100]) + bytes(16)
directory = entry + b"\xff" * (9 * 256 - len(entry))
with open(sys.argv[1], "wb") as out:
    out.write(b"\x08" + bytes(fat) + directory + b"\n" + open(sys.argv[2], "rb").read())
PY
}

seeds_import() {
  local corpus="$1" f name
  # The numbered programs of the import's tests and of the import cases: with
  # no switches, and with -d and -c of the translation (72), -x (4), -l and the
  # import's -q (3), -s of both (144).
  for f in "$top"/tests/import/programs/*.bas "$top"/tests/cases/*import*/in/*; do
    [ -f "$f" ] || continue
    name="$(basename "$(dirname "$(dirname "$f")")")-$(basename "$f")"
    seed 000 "$f" "$corpus/seed-$name"
  done
  for f in "$top"/tests/import/programs/*.bas; do
    name="$(basename "$f")"
    seed 110 "$f" "$corpus/seed-disk-tape-$name"
    seed 004 "$f" "$corpus/seed-xref-$name"
    seed 003 "$f" "$corpus/seed-list-quiet-$name"
    seed 220 "$f" "$corpus/seed-strict-$name"
  done
}

seeds_constants() {
  local corpus="$1" f
  # The cases' sources that define constants, as they stand (switch byte 0),
  # and lists of expressions (switch byte 128), with -x too (132).
  for f in "$top"/tests/cases/*/in/*; do
    [ -f "$f" ] && grep -q CONSTANT "$f" || continue
    seed 000 "$f" "$corpus/seed-$(basename "$(dirname "$(dirname "$f")")")-$(basename "$f")"
  done
  printf '\200&H400\nN0 + 511\n12\nN2 - 8\n-N3 / 8\n1 / 3\n2 ^ 40\n$"SPACE" + " " + "RACE"\n' \
    > "$corpus/seed-expr-readme"
  printf '\204(1+2)*3^2\n-2^2\n2^-1\n&O17 * &HFF\n1E38*10\n1/0\n0^-1\n$"A"+"B"\n$S0$+1\n' > "$corpus/seed-expr-edges"
  printf '\200.1+.2-.3\n1/3-.333333333\n65535*65535\n12345678.25*1\n999999999.5\n.0099999999\n5E-9\n' \
    > "$corpus/seed-expr-numbers"
  printf '\200$"XA$;"\n$"=N9;"\n PRINT S0$;S1$\n#XREF_ON\n((((1))))\n$"P16"\n' > "$corpus/seed-expr-strings"
  printf '\200&HFF AND 15\nNOT 0\n-1 OR 2\nINT(-2.5)\nABS(N3)+SGN(-3)*FIX(2.7)\n1 AND 2 OR 3\n32768 AND 1\n' \
    > "$corpus/seed-expr-logic"
}

seeds_pack() {
  local corpus="$1" f name
  # The programs volpex wrote for the cases and the import's programs, their
  # numbers taken off: with Super Extended BASIC's keywords (switch byte 3),
  # with Color BASIC's (0), and with THEN GOTO said shorter (7).
  for f in "$top"/tests/cases/*/files/*.bas "$top"/tests/cases/*/files/*.BAS "$top"/tests/import/programs/*.bas; do
    [ -f "$f" ] || continue
    name="$(basename "$(dirname "$(dirname "$f")")")-$(basename "$f")"
    sed 's/^[0-9]* \{0,1\}//' "$f" | tr -d '\r' > "$corpus/lines"
    seed 003 "$corpus/lines" "$corpus/seed-$name"
    seed 000 "$corpus/lines" "$corpus/seed-color-$name"
    seed 007 "$corpus/lines" "$corpus/seed-jumps-$name"
  done
  rm -f "$corpus/lines"
}

seeds_lsp() {
  local corpus="$1" f
  # The examples as documents (first byte 1), and a session's messages
  # (first byte 0): initialize is sent by the target; an open, a hover, a
  # rename, shutdown and exit.
  for f in "$top"/examples/*.bas; do
    seed 001 "$f" "$corpus/seed-document-$(basename "$f")"
  done
  python3 - "$corpus/seed-session" <<'PY'
import json, sys
uri = "file:///a.bas"
messages = [
    {"jsonrpc": "2.0", "method": "textDocument/didOpen",
     "params": {"textDocument": {"uri": uri, "version": 1, "text": "#CONSTANT N = 3\nTOP X = N\n GOTO TOP\n"}}},
    {"jsonrpc": "2.0", "id": 2, "method": "textDocument/hover",
     "params": {"textDocument": {"uri": uri}, "position": {"line": 2, "character": 7}}},
    {"jsonrpc": "2.0", "id": 3, "method": "textDocument/rename",
     "params": {"textDocument": {"uri": uri}, "position": {"line": 1, "character": 1}, "newName": "START"}},
    {"jsonrpc": "2.0", "id": 4, "method": "shutdown"},
    {"jsonrpc": "2.0", "method": "exit"},
]
with open(sys.argv[1], "wb") as out:
    out.write(b"\0")
    for m in messages:
        body = json.dumps(m).encode()
        out.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
PY
}

failed=0
for t in "${targets[@]}"; do
  corpus="$build/corpus-$t"
  [ "$t" = volpex ] && corpus="$build/corpus"
  mkdir -p "$corpus"
  "seeds_$t" "$corpus"
  dict="$top/fuzz/$t.dict"
  prefix="$t-"
  [ "$t" = volpex ] && prefix=""
  echo "=== fuzz_$t: $each seconds"
  # The fuzzer works in a private folder of its own (LLVMFuzzerInitialize), so
  # a finding is written where it stays: findings/.
  (cd "$build/findings" && "$build/fuzz_$t" -max_total_time="$each" -timeout=1 -rss_limit_mb=2048 -max_len=8192 \
    -artifact_prefix="$build/findings/$prefix" -print_final_stats=1 -dict="$dict" "$@" "$corpus") || failed=1
done
exit "$failed"
