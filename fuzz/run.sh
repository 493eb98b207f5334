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
cd "$top/build-fuzz/findings"
"$bin" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -max_len=8192 \
  -print_final_stats=1 -dict="$top/fuzz/volpex.dict" "$@" "$corpus"
