#!/usr/bin/env bash
# package.sh VOLPEX_BINARY SOURCE_DIR BUILD_DIR CPACK_COMMAND
#
# Builds the Debian package from BUILD_DIR with cpack into a temporary
# folder, checks its control fields and its contents, unpacks it with
# `dpkg-deb -x` into a temporary root (nothing is installed on the machine),
# runs the unpacked ROOT/usr/bin/volpex on an example and checks what it
# writes, checks the manual page in ROOT/usr/share/man/man1/, the copyright
# and changelog in ROOT/usr/share/doc/volpex/, and runs lintian on the package
# when it is installed (no error or warning may remain).
set -uo pipefail

if [[ $# -ne 4 ]]; then
  echo "usage: package.sh VOLPEX_BINARY SOURCE_DIR BUILD_DIR CPACK_COMMAND" >&2
  exit 2
fi
volpex="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
source_dir="$2"
build_dir="$3"
cpack="$4"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
finish() {
  if (( failed )); then echo "package: 0 passed, 1 failed"; exit 1; fi
  echo "package: 1 passed, 0 failed"; exit 0
}

command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing (Debian package dpkg)"; exit 1; }
[[ -f "$build_dir/CPackConfig.cmake" ]] || { echo "no CPackConfig.cmake in $build_dir"; exit 1; }

# --- build the package ----------------------------------------------------------
if ! "$cpack" -G DEB -B "$work/pkg" --config "$build_dir/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  fail "cpack failed:"; sed 's/^/    /' "$work/cpack.log"; finish
fi
if grep -qi 'warning' "$work/cpack.log"; then
  fail "cpack warned:"; sed 's/^/    /' "$work/cpack.log"
fi
mapfile -t debs < <(find "$work/pkg" -maxdepth 1 -name '*.deb')
if (( ${#debs[@]} != 1 )); then
  fail "cpack made ${#debs[@]} .deb files instead of one:"; sed 's/^/    /' "$work/cpack.log"; finish
fi
deb="${debs[0]}"
arch="$(dpkg --print-architecture 2>/dev/null || echo amd64)"
version="$(dpkg-deb -f "$deb" Version)"
[[ "$(basename "$deb")" == "volpex_${version}_${arch}.deb" ]] ||
  fail "package file is $(basename "$deb"), expected volpex_${version}_${arch}.deb"

# --- control fields ---------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == volpex ]] || fail "Package is '$(field Package)', expected volpex"
[[ "$(field Maintainer)" == "volpex developers <volpex@example.org>" ]] ||
  fail "Maintainer is '$(field Maintainer)'"
[[ "$(field Section)" == devel ]] || fail "Section is '$(field Section)', expected devel"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture is '$(field Architecture)', expected $arch"
description="$(field Description)"
synopsis="${description%%$'\n'*}"
extended="${description#*$'\n'}"
[[ -n "$synopsis" && "$description" == *$'\n'* && -n "$extended" ]] ||
  fail "Description is not a summary line and an extended description: '$description'"
# Depends: at most the C and C++ runtime (libstdc++6 brings the GCC runtime libgcc-s1);
# none when the program is linked statically, as Release builds are.
depends="$(field Depends)"
IFS=',' read -r -a deps <<<"$depends"
for dep in "${deps[@]}"; do
  dep_name="$(sed -e 's/^ *//' -e 's/[ (].*//' <<<"$dep")"
  case "$dep_name" in
    libc6|libstdc++6|libgcc-s1) ;;
    *) fail "unexpected dependency '$dep' (Depends: $depends)" ;;
  esac
done

# --- contents ---------------------------------------------------------------------
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$work/files"
printf '%s\n' usr/bin/volpex usr/share/doc/volpex/changelog.gz usr/share/doc/volpex/copyright \
  usr/share/lintian/overrides/volpex usr/share/man/man1/volpex.1.gz | sort >"$work/files.want"
if ! cmp -s "$work/files.want" "$work/files"; then
  fail "the package holds other files than expected (--- expected, +++ package):"
  diff -u --label expected --label package "$work/files.want" "$work/files" | sed 's/^/    /'
fi

root="$work/root"
dpkg-deb -x "$deb" "$root" || { fail "dpkg-deb -x failed"; finish; }
installed="$root/usr/bin/volpex"
page="$root/usr/share/man/man1/volpex.1.gz"
[[ -x "$installed" ]] || { fail "no executable $installed"; finish; }

# --- the unpacked program translates an example -------------------------------------
mkdir "$work/run"
printf '%s\n' \
  "' the package's own volpex" \
  '#CONSTANT LIMIT = 3' \
  'START FOR COUNT = 1 TO LIMIT' \
  ' PRINT "PASS"; COUNT: NEXT COUNT' \
  ' IF INKEY$ = "" THEN GOTO START' >"$work/run/demo.bas"
printf '%s\r\n' \
  '3 FOR AA = 1 TO 3' \
  '4 PRINT "PASS"; AA: NEXT AA' \
  '5 IF INKEY$ = "" THEN GOTO 3' >"$work/demo.want"
(cd "$work/run" && "$installed" demo.bas -oDEMO.BAS </dev/null >stdout 2>stderr)
status=$?
(( status == 0 )) || fail "ROOT/usr/bin/volpex exited with $status"
[[ -s "$work/run/stderr" ]] && { fail "ROOT/usr/bin/volpex wrote to standard error:"; sed 's/^/    /' "$work/run/stderr"; }
if ! cmp -s "$work/demo.want" "$work/run/DEMO.BAS"; then
  fail "ROOT/usr/bin/volpex wrote another translation (--- expected, +++ written; CR shown as ^M):"
  diff -u --label expected --label written <(cat -v "$work/demo.want") <(cat -v "$work/run/DEMO.BAS") | sed 's/^/    /'
fi
printf 'Volpex 1.060202 RC0 CoCo Preprocessor.\nPass 1; 5 lines\n ---------PASS 2 STARTING------\nPass 2; 5 lines\nErrs 0, Warns 0. Lines 5, Labels 1, Vars 2\n' >"$work/stdout.want"
cmp -s "$work/stdout.want" "$work/run/stdout" || {
  fail "ROOT/usr/bin/volpex printed:"; sed 's/^/    /' "$work/run/stdout"; echo; }
[[ ! -e "$work/run/bug.bas" ]] || fail "a run without control lines left a bug.bas"
# It is the program that was built.
(cd "$work/run" && "$volpex" demo.bas -oBUILT.BAS </dev/null >/dev/null 2>&1)
cmp -s "$work/run/DEMO.BAS" "$work/run/BUILT.BAS" || fail "the packaged and the built volpex translate differently"

# --- the manual page --------------------------------------------------------------
if [[ ! -f "$page" ]]; then
  fail "no manual page $page"
else
  gzip -dc "$page" | cmp -s - "$source_dir/doc/volpex.1" ||
    fail "ROOT/usr/share/man/man1/volpex.1.gz is not doc/volpex.1 compressed"
  if command -v man >/dev/null; then
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$work/page.txt" 2>"$work/man.err"
    [[ -s "$work/man.err" ]] && { fail "the installed page renders with warnings:"; sed 's/^/    /' "$work/man.err"; }
    grep -q 'volpex' "$work/page.txt" || fail "the installed page renders empty"
  fi
fi

# --- copyright, changelog and lintian -----------------------------------------------
doc="$root/usr/share/doc/volpex"
grep -q '^License: Expat$' "$doc/copyright" && grep -q '^ MIT License$' "$doc/copyright" ||
  fail "ROOT/usr/share/doc/volpex/copyright does not hold the license"
gzip -dc "$doc/changelog.gz" | head -n 1 | grep -q "^volpex ($version) unstable; urgency=medium$" ||
  fail "the changelog does not begin with the entry of $version"
if command -v lintian >/dev/null; then
  if ! lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
    fail "lintian finds errors or warnings:"; sed 's/^/    /' "$work/lintian.log"
  fi
else
  echo "lintian is not installed (Debian package lintian): the package is not checked with it"
fi

finish
