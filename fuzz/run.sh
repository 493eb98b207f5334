#!/usr/bin/env bash
# Runs the fuzzer for a bounded time: fuzz/run.sh [SECONDS] (default 300).
# The seed corpus is made from the golden cases' sources; findings go to build-fuzz/.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-300}"; shift || true
bin="$("$top/fuzz/build.sh")"
corpus="$top/build-fuzz/corpus"
mkdir -p "$corpus" "$top/build-fuzz/findings"
# Seeds: the switch byte 0 (no switches) followed by each case's source.
for f in "$top"/tests/cases/*/in/*.bas "$top"/examples/*.bas; do
  [ -f "$f" ] || continue
  name="seed-$(basename "$(dirname "$(dirname "$f")")")-$(basename "$f")"
  { printf '\000'; head -c 65536 "$f"; } > "$corpus/$name"
done
# And the examples with -d (switch byte 8): their first bytes are the image's
# allocation table and directory, one seed with a sound table and one file.
for f in "$top"/examples/*.bas; do
  { printf '\010'; head -c 65536 "$f"; } > "$corpus/seed-disk-$(basename "$f")"
done
# And with -c (switch byte 64), with -d too (72).
for f in "$top"/examples/*.bas; do
  { printf '\100'; head -c 65536 "$f"; } > "$corpus/seed-tape-$(basename "$f")"
  { printf '\110'; head -c 65536 "$f"; } > "$corpus/seed-disk-tape-$(basename "$f")"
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
cd "$top/build-fuzz/findings"
# The fuzzer works in a private folder of its own (LLVMFuzzerInitialize), so
# a finding is written where it stays: build-fuzz/findings/.
"$bin" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -max_len=8192 \
  -artifact_prefix="$top/build-fuzz/findings/" -print_final_stats=1 -dict="$top/fuzz/volpex.dict" "$@" "$corpus"
