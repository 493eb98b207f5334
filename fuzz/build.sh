#!/usr/bin/env bash
# Builds the fuzzer with clang: fuzz/build.sh [OUT]  (default build-fuzz/fuzz_volpex)
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$top/build-fuzz/fuzz_volpex}"
mkdir -p "$(dirname "$out")"
# The version, as CMake has it.
version=$(sed -n 's/^project(volpex VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
mapfile -t sources < <(find "$top/src" -name '*.cpp' ! -name volpex.cpp | sort)
# The warnings of the CMake build, as errors (as under VOLPEX_WERROR=ON).
clang++ -std=c++20 -O1 -g -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=all -DVOLPEX_VERSION="\"$version\"" -I"$top/src" "${sources[@]}" "$top/fuzz/fuzz_volpex.cpp" -o "$out"
echo "$out"
