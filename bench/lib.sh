# Shared by the benchmark scripts; source it from the repository's root.

# Prints the absolute path of the program a benchmark measures: the one named ($1), else a release build
# made in build-bench.
bench_program() {
    local program=${1:-}
    if [ -z "$program" ]; then
        cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUIPSTACK_TESTS=OFF >/dev/null
        cmake --build build-bench -j2 --target quipstack >/dev/null
        program=build-bench/quipstack
    fi
    realpath "$program"
}
