#!/usr/bin/env bash
# Runs each libFuzzer target of tests/fuzz for a bounded time, two at a time, from its corpus in the
# repository: `bash scripts/fuzz.sh [seconds per target, 45 by default]`. The inputs they find stay in
# build-fuzz/corpus; a failing input is left in build-fuzz/findings with the fuzzer's log, and the script
# fails. Once mended, put the input into tests/fuzz/corpus/<target> so that its replay test keeps it.
# Needs clang and its runtime (scripts/setup-debian.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-45}
targets=(template_pipeline shell_quoting preferences object_names)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIPSTACK_FUZZ=ON \
    -DQUIPSTACK_TESTS=ON >/dev/null
cmake --build build-fuzz -j2 --target "${targets[@]/#/fuzz_}"

findings=build-fuzz/findings
mkdir -p "$findings"
fuzz() {
    local name=$1
    mkdir -p "build-fuzz/corpus/$name"
    build-fuzz/tests/fuzz/"fuzz_$name" -max_total_time="$seconds" -dict="tests/fuzz/dict/$name.dict" \
        -artifact_prefix="$findings/$name-" "build-fuzz/corpus/$name" "tests/fuzz/corpus/$name" \
        >"$findings/$name.log" 2>&1
}

failed=()
for ((i = 0; i < ${#targets[@]}; i += 2)); do
    pids=()
    names=("${targets[@]:i:2}")
    for name in "${names[@]}"; do
        fuzz "$name" &
        pids+=($!)
    done
    for j in "${!pids[@]}"; do
        name=${names[j]}
        if wait "${pids[j]}"; then
            echo "fuzz_$name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$findings/$name.log")"
        else
            failed+=("$name")
            echo "fuzz_$name FAILED: its log is $findings/$name.log" >&2
            tail -n 40 "$findings/$name.log" >&2
        fi
    done
done
((${#failed[@]} == 0))
