#!/usr/bin/env bash
# release_check.sh BUILD: the files of `make release` in BUILD/release: the
# zip and the Debian package named with CMake's version, the zip holding
# volpex.exe (which, run under wine, says that version), README.md, the
# manual page as plain text, LICENSE.txt and CHANGES.txt, nothing else, the
# text files with CR LF line ends.
set -uo pipefail
build="$(cd "$1" && pwd)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
zip="$build/release/volpex-$version-windows-x86_64.zip"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
[[ -f $zip ]] || fail "no $zip"
compgen -G "$build/release/volpex_${version}_*.deb" > /dev/null || fail "no volpex_${version}_*.deb"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -f $zip ]]; then
  (cd "$work" && cmake -E tar xf "$zip") || fail "the zip does not unpack"
  names=$(cd "$work" && ls | sort | tr '\n' ' ')
  [[ $names == "CHANGES.txt LICENSE.txt README.md volpex.exe volpex.txt " ]] || fail "the zip holds: $names"
  grep -q "^MIT License" "$work/LICENSE.txt" || fail "LICENSE.txt is not the MIT license"
  grep -q "^$version" "$work/CHANGES.txt" || fail "CHANGES.txt has no entry for $version"
  grep -q "^SYNOPSIS" "$work/volpex.txt" && ! grep -q $'\e\|\b' "$work/volpex.txt" ||
    fail "volpex.txt is not the manual page as plain text"
  for text in README.md LICENSE.txt CHANGES.txt volpex.txt; do
    # Every line ends in CR LF: each line holds a CR at its end, and no other.
    [[ -f "$work/$text" ]] || continue
    crs=$(tr -cd '\r' < "$work/$text" | wc -c)
    lfs=$(tr -cd '\n' < "$work/$text" | wc -c)
    if (( crs != lfs )) || grep -qv $'\r$' "$work/$text"; then
      fail "$text has line ends other than CR LF"
    fi
  done
  said=$(cd "$work" && WINEDEBUG=-all wine ./volpex.exe --version 2>/dev/null)
  [[ $said == "volpex $version" ]] || fail "volpex.exe --version says '$said'"
fi
if (( failed )); then exit 1; fi
echo "release $version: the zip and the package are whole"
