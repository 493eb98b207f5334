#!/usr/bin/env bash
# vsce.sh VERSION SOURCE_DIR
#
# The VS Code extension packs with @vscode/vsce (npm): `vsce ls` lists the
# extension's own files, and editors/vscode/vsix.sh (what `make release` runs)
# makes a .vsix that holds the manifest, the grammar, the language
# configuration, the snippets, the code and the license, with the project's
# VERSION, and the npm packages of the language client, none of the tools. Skipped (status 77) when vsce is not installed.
set -uo pipefail
[[ $# -eq 2 ]] || { echo "usage: vsce.sh VERSION SOURCE_DIR" >&2; exit 2; }
version="$1"
extension="$(cd "$2/editors/vscode" && pwd)"
vsce="${VOLPEX_NODE_MODULES:-$extension/node_modules}/@vscode/vsce/vsce"
[[ -f $vsce ]] || { echo "skipped: @vscode/vsce is not installed (npm ci --prefix editors/vscode)"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
check() { # check WHAT COMMAND...
  local what="$1"; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $what"; fi
}

(cd "$extension" && node "$vsce" ls --no-dependencies) >"$work/ls.txt" 2>&1
check "vsce ls runs (its output: $(tr '\n' ' ' <"$work/ls.txt"))" test $? -eq 0 -a -s "$work/ls.txt"
sort "$work/ls.txt" >"$work/listed.txt"
printf '%s\n' README.md language-configuration.json package.json snippets/volpex.json src/client.js \
  src/detect.js src/extension.js src/tasks.js syntaxes/volpex.tmLanguage.json >"$work/expected.txt"
check "vsce ls lists the extension's own files: $(tr '\n' ' ' <"$work/listed.txt")" diff -q "$work/expected.txt" "$work/listed.txt"

manifest_version="$(node -p "require('$extension/package.json').version")"
check "package.json's version $manifest_version is the project's $version" test "$manifest_version" = "$version"

bash "$extension/vsix.sh" "$work/volpex.vsix" >"$work/package.txt" 2>&1
check "vsix.sh packs the extension: $(tail -n 3 "$work/package.txt" | tr '\n' ' ')" test -f "$work/volpex.vsix"
if [[ -f $work/volpex.vsix ]]; then
  python3 - "$work/volpex.vsix" "$version" <<'PY' >"$work/contents.txt"
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
names = set(z.namelist())
for n in ["extension.vsixmanifest", "extension/package.json", "extension/syntaxes/volpex.tmLanguage.json",
          "extension/language-configuration.json", "extension/snippets/volpex.json", "extension/src/extension.js",
          "extension/src/tasks.js", "extension/src/detect.js", "extension/src/client.js", "extension/LICENSE.txt",
          "extension/node_modules/vscode-languageclient/node.js",
          "extension/node_modules/vscode-jsonrpc/package.json",
          "extension/node_modules/vscode-languageserver-protocol/package.json"]:
    print(n, "in" if n in names else "missing")
packages = {n.split("/")[2] for n in names if n.startswith("extension/node_modules/")}
tools = packages - {"vscode-languageclient", "vscode-jsonrpc", "vscode-languageserver-protocol",
                    "vscode-languageserver-types", "semver"}
print("npm packages of the tools", " ".join(sorted(tools)) if tools else "none")
m = re.search(r'Identity [^>]*Version="([^"]+)"', z.read("extension.vsixmanifest").decode())
print("version", m.group(1) if m else "none")
PY
  check "the .vsix holds the extension's files and the language client's packages alone: $(tr '\n' ' ' <"$work/contents.txt")" \
    bash -c "! grep -q ' missing$' '$work/contents.txt' && grep -qx 'npm packages of the tools none' '$work/contents.txt'"
  check "the .vsix has the version $version" grep -qx "version $version" "$work/contents.txt"
fi
echo "vsce: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
