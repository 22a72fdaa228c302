#!/usr/bin/env bash
# Builds Quipstack with warnings as errors, runs the whole test suite headless, then the static analysers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
# The code keeps the repository's .clang-format.
find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run -Werror
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DQUIPSTACK_WERROR=ON -DQUIPSTACK_TESTS=ON >/dev/null
cmake --build build-test -j2
(cd build-test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 300)
# The configuration a packager or a user building by hand takes: the suite must compile there too (built
# only: the tests above already ran).
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQUIPSTACK_WERROR=ON -DQUIPSTACK_TESTS=ON >/dev/null
cmake --build build-release -j2
bash scripts/static-analysis.sh build-test
