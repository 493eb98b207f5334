#!/usr/bin/env bash
# vsix.sh OUTPUT.vsix
#
# Packages the extension as OUTPUT.vsix with @vscode/vsce (installed by
# `npm ci --prefix editors/vscode`): a copy of this folder with the project's
# LICENSE and the npm packages it needs at run time (vscode-languageclient and
# what that needs: `npm ls --omit=dev`), none of the tools. Status 77 when
# vsce is not installed.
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
modules="${VOLPEX_NODE_MODULES:-$here/node_modules}"
mkdir -p "$stage/node_modules"
(cd "$(dirname "$modules")" && npm ls --omit=dev --all --parseable 2>/dev/null) | while read -r package; do
  name="${package#"$modules"/}"
  [[ $name == "$package" ]] && continue # the extension itself
  [[ -e $stage/node_modules/$name ]] && continue # inside a package copied already
  mkdir -p "$stage/node_modules/$(dirname "$name")"
  cp -r "$modules/$name" "$stage/node_modules/$name"
done
(cd "$stage" && node "$vsce" package --allow-missing-repository --out "$output")
