#!/usr/bin/env bash
# Static analysis of the program's own sources, failing on any finding: clazy (Qt's pitfalls, the check
# levels 0 and 1) and clang-tidy (the checks in .clang-tidy).
# Usage: static-analysis.sh BUILD_DIR (a configured build with compile_commands.json)
set -euo pipefail
build=$(cd "${1:?usage: static-analysis.sh BUILD_DIR}" && pwd)
cd "$(dirname "$0")/.."

mapfile -t sources < <(find src -name '*.cpp' | sort)
echo "clazy: ${#sources[@]} files"
printf '%s\n' "${sources[@]}" |
    xargs -P2 -n4 clazy-standalone -p "$build" --checks=level0,level1 --extra-arg=-Werror --ignore-dirs="$build"
echo "clang-tidy: ${#sources[@]} files"
printf '%s\n' "${sources[@]}" | xargs -P2 -n4 clang-tidy -p "$build" --quiet
echo "static analysis: no finding"
