#!/usr/bin/env bash
# Static analysis of the program's own sources, failing on any finding: clazy (Qt's pitfalls, the check
# levels 0 and 1) and clang-tidy (the checks in .clang-tidy).
# Usage: static-analysis.sh BUILD_DIR (a configured build with compile_commands.json)
set -euo pipefail
build=$(cd "${1:?usage: static-analysis.sh BUILD_DIR}" && pwd)
cd "$(dirname "$0")/.."

# The analysers are clang: they read the build's compile database without its precompiled headers (GCC's .gch
# is not clang's format, and each file is then parsed from its own includes, as a missing one must show).
analysis=$(mktemp -d)
trap 'rm -rf "$analysis"' EXIT
sed -E -e 's/ -Winvalid-pch//g' -e 's/ -include [^ ]*cmake_pch\.hxx//g' \
    -e 's/ -Xclang -include-pch -Xclang [^ ]*cmake_pch\.hxx\.pch//g' \
    -e 's/ -Xclang -include -Xclang [^ ]*cmake_pch\.hxx//g' "$build/compile_commands.json" \
    >"$analysis/compile_commands.json"
if grep -qE -e '-include[^"]*cmake_pch\.hxx[ "]' -e '-include-pch' "$analysis/compile_commands.json"; then
    echo "static-analysis.sh: precompiled header flags left in the compile database" >&2
    exit 1
fi

mapfile -t sources < <(find src -name '*.cpp' | sort)
echo "clazy: ${#sources[@]} files"
printf '%s\n' "${sources[@]}" |
    xargs -P2 -n4 clazy-standalone -p "$analysis" --checks=level0,level1 --extra-arg=-Werror --ignore-dirs="$build"
echo "clang-tidy: ${#sources[@]} files"
printf '%s\n' "${sources[@]}" | xargs -P2 -n4 clang-tidy -p "$analysis" --quiet
echo "static analysis: no finding"
