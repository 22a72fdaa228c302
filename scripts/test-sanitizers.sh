#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer and runs it headless, then
# runs each libFuzzer target for 45 seconds (under the same sanitizer options).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUIPSTACK_WERROR=ON -DQUIPSTACK_SANITIZE=ON \
    -DQUIPSTACK_TESTS=ON >/dev/null
cmake --build build-sanitize -j2
cd build-sanitize
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/../tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 600
bash ../scripts/fuzz.sh 45
