#!/usr/bin/env bash
# Whole-process start-up to the first painted frame, Quipstack against a bare reference window, in a
# virtual X server, with a remembered language folder of 10,000 templates. Prints hyperfine's comparison
# and the peak resident memory of each (the median of several runs, /usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
for tool in hyperfine /usr/bin/time; do
    command -v "$tool" >/dev/null || { apt-get update -qq && apt-get install -y -qq hyperfine time; }
done
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUIPSTACK_TESTS=OFF -DQUIPSTACK_BENCHMARKS=ON >/dev/null
cmake --build build-bench -j2 --target startup_quipstack startup_bare_window >/dev/null

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
folder="$work/Gabarit/Cobol/Batch"
mkdir -p "$folder" "$work/config"
# Names as libraries have them: a four-character key, a hyphen, the title.
for i in $(seq 0 9999); do
    printf '           DISPLAY %s\r\n' "$i" >"$folder/$(printf 'F%03d-Objet %05d.txt' $((i / 10)) "$i")"
done
printf '==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>)<==\n' >"$work/config/Velmo Quipstack.pref"
cp build-bench/bench/startup_quipstack build-bench/bench/startup_bare_window "$work/"
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb

Xvfb :96 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
export DISPLAY=:96

hyperfine --warmup 5 --runs 40 -N \
    --command-name quipstack "$work/startup_quipstack" \
    --command-name bare-window "$work/startup_bare_window $folder"

median_rss() {
    for _ in $(seq 9); do /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; done | sort -n | sed -n 5p
}
q=$(median_rss "$work/startup_quipstack")
b=$(median_rss "$work/startup_bare_window" "$folder")
echo "peak resident memory (median of 9): quipstack ${q} KiB, bare window ${b} KiB, ratio $(echo "scale=3; $q / $b" | bc)"
