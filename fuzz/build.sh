#!/usr/bin/env bash
# Builds fuzz targets with clang: fuzz/build.sh [OUT...]  (default build-fuzz/fuzz_volpex)
# The name of each OUT picks its target, fuzz/NAME.cpp: fuzz_volpex, fuzz_import,
# fuzz_constants or fuzz_pack (any other name builds fuzz_volpex). volpex's sources are compiled
# once, JOBS at a time (default: every processor), into obj/ beside the first OUT,
# and linked into each target. Prints the path of each target built.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -gt 0 ] || set -- "$top/build-fuzz/fuzz_volpex"
obj="$(dirname "$1")/obj"
mkdir -p "$obj"
# The version, as CMake has it.
version=$(sed -n 's/^project(volpex VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
# The warnings of the CMake build, as errors (as under VOLPEX_WERROR=ON).
flags=(-std=c++20 -O1 -g -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror -fno-sanitize-recover=all
  -DVOLPEX_VERSION="\"$version\"" -I"$top/src")
mapfile -t sources < <(cd "$top/src" && find . -name '*.cpp' ! -name volpex.cpp | sed 's|^\./||' | sort)
# Each source's object is named by its path under src/ (io/files.cpp: io_files.o).
objects=() running=()
for s in "${sources[@]}"; do
  o="$obj/${s//\//_}"; o="${o%.cpp}.o"
  objects+=("$o")
  rm -f "$o"
  clang++ "${flags[@]}" -fsanitize=fuzzer-no-link,address,undefined -c "$top/src/$s" -o "$o" &
  running+=($!)
  if [ ${#running[@]} -ge "${JOBS:-$(nproc)}" ]; then wait "${running[0]}"; running=("${running[@]:1}"); fi
done
for pid in "${running[@]}"; do wait "$pid"; done
for out in "$@"; do
  target="$(basename "$out")"
  [ -f "$top/fuzz/$target.cpp" ] || target=fuzz_volpex
  mkdir -p "$(dirname "$out")"
  clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined "${objects[@]}" "$top/fuzz/$target.cpp" -o "$out"
  echo "$out"
done
