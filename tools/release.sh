#!/usr/bin/env bash
# release.sh BUILD WINDOWS_BUILD
#
# The release files, named with the version, in BUILD/release/:
#   volpex-VERSION-windows-x86_64.zip  volpex.exe, README.md, volpex.txt (the
#                                      manual page as plain text), LICENSE.txt,
#                                      CHANGES.txt, the text files with CR LF
#                                      line ends
#   volpex_VERSION_ARCH.deb            the Debian package (make package)
#   volpex-VERSION.vsix                the VS Code extension of editors/vscode,
#                                      when @vscode/vsce is installed (npm ci
#                                      --prefix editors/vscode); else a line
#                                      says that it is left out
# The version is the one CMake has (project(volpex VERSION ...)).
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: release.sh BUILD WINDOWS_BUILD" >&2
  exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
windows="$(cd "$2" && pwd)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || { echo "release: no version in $build/CMakeCache.txt" >&2; exit 1; }
[[ -f $windows/volpex.exe ]] || { echo "release: no $windows/volpex.exe (make windows)" >&2; exit 1; }
debs=("$build"/volpex_"$version"_*.deb)
[[ -f ${debs[0]} ]] || { echo "release: no volpex_${version}_*.deb in $build (make package)" >&2; exit 1; }

out="$build/release"
rm -rf "$out"
mkdir -p "$out/zip"
cp "$windows/volpex.exe" "$out/zip/volpex.exe"
cp "$root/README.md" "$out/zip/README.md"
cp "$root/LICENSE" "$out/zip/LICENSE.txt"
cp "$root/CHANGES" "$out/zip/CHANGES.txt"
# The manual page as plain text: no bold, underline or colour codes.
groff -man -Tascii -P-cbou "$root/doc/volpex.1" > "$out/zip/volpex.txt"
# The text files with CR LF line ends, as Windows' own programs show them.
for text in README.md LICENSE.txt CHANGES.txt volpex.txt; do
  sed -i 's/\r*$/\r/' "$out/zip/$text"
done
zip="volpex-$version-windows-x86_64.zip"
(cd "$out/zip" && cmake -E tar cf "../$zip" --format=zip volpex.exe README.md volpex.txt LICENSE.txt CHANGES.txt)
rm -rf "$out/zip"
cp "${debs[0]}" "$out/"
extension_version=$(sed -n 's/^  "version": "\(.*\)",$/\1/p' "$root/editors/vscode/package.json")
[[ $extension_version == "$version" ]] ||
  { echo "release: editors/vscode/package.json has the version $extension_version, CMake $version" >&2; exit 1; }
status=0
bash "$root/editors/vscode/vsix.sh" "$out/volpex-$version.vsix" >"$out/vsix.log" 2>&1 || status=$?
if [[ $status -eq 77 ]]; then
  echo "release: no volpex-$version.vsix: @vscode/vsce is not installed (npm ci --prefix editors/vscode)"
elif [[ $status -ne 0 ]]; then
  cat "$out/vsix.log" >&2
  exit 1
fi
rm -f "$out/vsix.log"
echo "release $version:"
(cd "$out" && ls -l)
