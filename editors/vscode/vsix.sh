#!/usr/bin/env bash
# vsix.sh OUTPUT.vsix
#
# Packages the extension as OUTPUT.vsix with @vscode/vsce (installed by
# `npm ci --prefix editors/vscode`): a copy of this folder with the project's
# LICENSE, packed without the npm packages (the extension needs none at run
# time). Status 77 when vsce is not installed.
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: vsix.sh OUTPUT.vsix" >&2; exit 2; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
vsce="${VOLPEX_NODE_MODULES:-$here/node_modules}/@vscode/vsce/vsce"
if [[ ! -f $vsce ]]; then
  echo "vsix.sh: @vscode/vsce is not installed (npm ci --prefix editors/vscode): no .vsix" >&2
  exit 77
fi
output="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
tar -C "$here" --exclude=./node_modules -cf - . | tar -C "$stage" -xf -
cp "$here/../../LICENSE" "$stage/LICENSE"
(cd "$stage" && node "$vsce" package --no-dependencies --allow-missing-repository --out "$output")
