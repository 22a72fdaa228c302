#!/usr/bin/env bash
# Whole-process start-up to the first painted frame, Quipstack against a bare reference window, in a
# virtual X server, with a remembered language folder of 10,000 templates. The programs run interleaved
# (one of each per round, the order alternating), so that a machine whose load drifts slows both alike; it
# prints each one's median and quartiles, the median of the per-round ratios with its quartiles (the noise,
# said plainly), and the peak resident memory of each (median of the rounds).
# Usage: bench/startup.sh [ROUNDS]   (default 25)
#   BEFORE=PATH/TO/startup_quipstack  an earlier build's program, run in the same rounds ("before")
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-25}

bash scripts/setup-debian.sh
command -v /usr/bin/time >/dev/null || { apt-get update -qq && apt-get install -y -qq time; }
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
names=(quipstack bare-window)
commands=("$work/startup_quipstack" "$work/startup_bare_window $folder")
if [ -n "${BEFORE:-}" ]; then
    cp "$BEFORE" "$work/startup_before"
    names+=(before)
    commands+=("$work/startup_before")
fi
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
read -r -t 10 number <&"$displayfd"
export DISPLAY=":$number"

# One run: wall-clock milliseconds from the exec to the end at the first frame, and the peak resident KiB.
run_once() { # name, command
    local start end rss
    start=$(date +%s%N)
    rss=$(/usr/bin/time -f '%M' $2 2>&1 >/dev/null | tail -n 1)
    end=$(date +%s%N)
    echo "$1 $(((end - start) / 1000)) $rss" >>"$work/runs"
}
count=${#names[@]}
for _ in 1 2 3; do # warm-up: file caches, fonts
    for ((k = 0; k < count; ++k)); do run_once warmup "${commands[$k]}"; done
done
: >"$work/runs"
for ((round = 0; round < rounds; ++round)); do
    for ((k = 0; k < count; ++k)); do
        j=$(((k + round) % count)) # each program leads in turn
        run_once "${names[$j]}" "${commands[$j]}"
    done
done

python3 - "$work/runs" "$rounds" "${names[@]}" <<'PY'
import statistics, sys
runs, rounds, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
times = {n: [] for n in names}
rss = {n: [] for n in names}
for line in open(runs):
    name, us, kib = line.split()
    times[name].append(int(us) / 1000)
    rss[name].append(int(kib))
def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return q[0], statistics.median(values), q[2]
print(f"{rounds} interleaved rounds, launch to first painted frame (ms) and peak resident memory (KiB):")
for n in names:
    q1, m, q3 = quartiles(times[n])
    print(f"  {n:12s} median {m:7.1f} ms  (quartiles {q1:.1f}-{q3:.1f})  rss median {statistics.median(rss[n]):.0f} KiB")
base = "bare-window"
for n in names:
    if n == base:
        continue
    ratios = [a / b for a, b in zip(times[n], times[base])]
    q1, m, q3 = quartiles(ratios)
    mem = statistics.median(rss[n]) / statistics.median(rss[base])
    print(f"  {n} / bare window: time {m:.2f} (quartiles of the per-round ratios {q1:.2f}-{q3:.2f}), "
          f"memory {mem:.3f}")
PY
