#!/usr/bin/env bash
# grammar.sh SOURCE_DIR
#
# The VS Code extension's grammar against the assertions of
# tests/editor/grammar/*.vbas, with vscode-tmgrammar-test (npm), which
# tokenizes as VS Code does: each marked place must have the scopes named and
# none of those after a "-". A copy with one assertion made wrong must fail,
# so that a run that checks nothing cannot pass. Skipped (status 77) when the
# npm packages are not installed.
set -uo pipefail
[[ $# -eq 1 ]] || { echo "usage: grammar.sh SOURCE_DIR" >&2; exit 2; }
root="$(cd "$1" && pwd)"
modules="${VOLPEX_NODE_MODULES:-$root/editors/vscode/node_modules}"
tool="$modules/vscode-tmgrammar-test/dist/unit.js"
[[ -f $tool ]] || { echo "skipped: vscode-tmgrammar-test is not installed (npm ci --prefix editors/vscode)"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

cd "$root/editors/vscode" || exit 1
for file in "$root"/tests/editor/grammar/*.vbas; do
  if node "$tool" --config package.json "$file"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
{ cat "$root/tests/editor/grammar/code.vbas"; printf '%s\n' ' PRINT 1' "'^^^^^ comment.line.rem.volpex"; } >"$work/wrong.vbas"
if ! node "$tool" --config package.json "$work/wrong.vbas" >/dev/null; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAIL: a wrong assertion did not fail"
fi
echo "grammar assertions: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
