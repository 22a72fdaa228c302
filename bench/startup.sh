#!/usr/bin/env bash
# Whole-process start-up to the first painted frame, Quipstack against a bare reference window, in a
# virtual X server, with a remembered language folder of 10,000 templates. Quipstack is the program the user
# starts (`quipstack`, every step of its main), ended at its first frame by a library loaded with
# LD_PRELOAD (bench/FirstFrameExit.cpp), the same one that ends the bare window. The programs run interleaved
# (one of each per round, the order alternating), so that a machine whose load drifts slows both alike; it
# prints each one's median wall and CPU time with their quartiles, the medians of the per-round ratios with
# their quartiles (the noise, said plainly), and the peak resident memory of each (median of the rounds).
# Usage: bench/startup.sh [ROUNDS]   (default 25)
#   BEFORE=PATH/TO/quipstack  an earlier Release build's program, run in the same rounds ("before")
#   SETTLE_MS=N               the pause before each run, for the X server to finish with the last one (250)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-25}

bash scripts/setup-debian.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUIPSTACK_TESTS=OFF -DQUIPSTACK_BENCHMARKS=ON >/dev/null
cmake --build build-bench -j2 --target quipstack quipstack-param first_frame_exit startup_bare_window >/dev/null

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
folder="$work/Gabarit/Cobol/Batch"
mkdir -p "$folder" "$work/config"
# Names as libraries have them: a four-character key, a hyphen, the title.
for i in $(seq 0 9999); do
    printf '           DISPLAY %s\r\n' "$i" >"$folder/$(printf 'F%03d-Objet %05d.txt' $((i / 10)) "$i")"
done
printf '==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>)<==\n' >"$work/config/Velmo Quipstack.pref"
# Beside its library "Gabarit" with its editor, out of the build tree as an installed program is.
cp build-bench/quipstack build-bench/quipstack-param build-bench/bench/startup_bare_window "$work/"
preload="$work/libfirst_frame_exit.so"
cp build-bench/bench/libfirst_frame_exit.so "$preload"
names=(quipstack bare-window)
commands=("$work/quipstack" "$work/startup_bare_window $folder")
if [ -n "${BEFORE:-}" ]; then
    cp "$BEFORE" "$work/quipstack-before"
    names+=(before)
    commands+=("$work/quipstack-before")
fi
# An X11 session as the program sees one: it chooses its display platform itself.
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -m 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" XDG_SESSION_TYPE=x11 XDG_RUNTIME_DIR="$work/runtime"
# A session bus, as a desktop session has (without one, each run would try to launch one).
{ read -r DBUS_SESSION_BUS_ADDRESS && read -r buspid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS
trap 'kill $(jobs -p) "$buspid" 2>/dev/null; rm -rf "$work"' EXIT

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
read -r -t 10 number <&"$displayfd"
export DISPLAY=":$number"

work="$work" python3 - "$rounds" "$preload" "${names[@]}" -- "${commands[@]}" <<'PY'
import os, statistics, sys, time
rounds, preload = int(sys.argv[1]), sys.argv[2]
split = sys.argv.index("--")
names, commands = sys.argv[3:split], [c.split() for c in sys.argv[split + 1:]]
env = dict(os.environ, LD_PRELOAD=preload)
SETTLE_S = float(os.environ.get("SETTLE_MS", "250")) / 1000
def run_once(command):
    """Wall-clock ms from the spawn to the end at the first frame, CPU ms (user + system), peak KiB."""
    # For some tens of milliseconds after a client ends, the X server is still freeing its windows, pixmaps
    # and fonts: a program started right then waits on it, 30 to 40 ms here, whichever program it is. A
    # user's launch starts on a settled desktop; so does each run.
    time.sleep(SETTLE_S)
    start = time.perf_counter()
    log = os.environ["work"] + "/stderr"
    pid = os.posix_spawn(command[0], command, env,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 2, log, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)])
    _, status, usage = os.wait4(pid, 0)
    wall = (time.perf_counter() - start) * 1000
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} ended with {os.waitstatus_to_exitcode(status)}: {open(log).read()}")
    return wall, (usage.ru_utime + usage.ru_stime) * 1000, usage.ru_maxrss
for _ in range(3):  # warm-up: file caches, fonts
    for command in commands:
        run_once(command)
runs = {n: [] for n in names}
for r in range(rounds):
    for k in range(len(names)):
        j = (k + r) % len(names)  # each program leads in turn
        runs[names[j]].append(run_once(commands[j]))
def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return q[0], statistics.median(values), q[2]
print(f"{rounds} interleaved rounds, launch to first painted frame: wall and CPU time (user + system, ms), "
      f"peak resident memory (KiB); load average at the end {os.getloadavg()[0]:.2f}; {SETTLE_S * 1000:.0f} ms pause before each run:")
for n in names:
    wall, cpu, rss = zip(*runs[n])
    (w1, w, w3), (c1, c, c3) = quartiles(wall), quartiles(cpu)
    print(f"  {n:12s} wall {w:7.1f} ms ({w1:.1f}-{w3:.1f})  cpu {c:6.1f} ms ({c1:.1f}-{c3:.1f})  "
          f"rss {statistics.median(rss):.0f} KiB")
base = "bare-window"
for n in names:
    if n == base:
        continue
    ratio = lambda field: quartiles([a[field] / b[field] for a, b in zip(runs[n], runs[base])])
    (w1, w, w3), (c1, c, c3) = ratio(0), ratio(1)
    mem = statistics.median(r[2] for r in runs[n]) / statistics.median(r[2] for r in runs[base])
    print(f"  {n} / bare window, median of the per-round ratios (quartiles): wall {w:.2f} ({w1:.2f}-{w3:.2f}), "
          f"cpu {c:.2f} ({c1:.2f}-{c3:.2f}), memory {mem:.3f}")
PY
