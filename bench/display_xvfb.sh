#!/usr/bin/env bash
# The 30 MB figures in the real window, under Xvfb with a window manager, driven with xdotool:
#  - select a 30 MB template and copy it (Down then Return): time from the key press until the program
#    answers a clipboard request;
#  - open the clipboard viewer on 30 MB of clipboard text held by another program: the longest time the
#    program leaves a request for its primary selection unanswered meanwhile (how long it is frozen).
# Prints the figures beside their targets. Usage: bash bench/display_xvfb.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUIPSTACK_TESTS=OFF -DQUIPSTACK_BENCHMARKS=ON >/dev/null
cmake --build build-bench -j2 --target quipstack >/dev/null

source tests/e2e/lib.sh
e2e_start_display openbox
now() { date +%s.%N; }
elapsed_ms() { python3 -c "print(round(($2 - $1) * 1000))"; }

app="$work/app"
mkdir -p "$app/Gabarit/Cobol/Batch" "$work/config"
cp build-bench/quipstack "$app/"
printf '       DISPLAY "petit"\r\n' >"$app/Gabarit/Cobol/Batch/F010-Petit.txt"
python3 -c "
import sys
line = b'           MOVE WS-MONTANT TO WS-MONTANT-ED                     \r\n'
sys.stdout.buffer.write(line * (30 * 1024 * 1024 // len(line)))" >"$app/Gabarit/Cobol/Batch/F020-Gros.txt"
export XDG_CONFIG_HOME="$work/config"
"$app/quipstack" >"$work/program.log" 2>&1 &
pids+=($!)
window=$(timeout 10 xdotool search --sync --name '^Quipstack [0-9]' | head -n 1)
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null || true
read -r X Y _ HEIGHT < <(xwininfo -id "$window" |
    awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2}
         END {print x, y, w, h}')
top=$((Y + HEIGHT - 473))

# Select and copy 30 MB. The clipboard first belongs to xclip, which answers at once; the program
# answers with its own targets once it has copied.
xdotool mousemove --sync $((X + 60)) $((top + 112)) click 1 # the small template
sleep 1
printf 'before' | xclip -selection clipboard -i
sleep 0.3
theirs=$(xclip -o -selection clipboard -t TARGETS 2>/dev/null)
start=$(now)
xdotool key Down Return
while [ "$(xclip -o -selection clipboard -t TARGETS 2>/dev/null)" = "$theirs" ]; do sleep 0.01; done
copy_ms=$(elapsed_ms "$start" "$(now)")

# The viewer on 30 MB held by another program. The program owns the primary selection (a double-click in
# the display); a reader asks for it over and over while the viewer opens.
xdotool mousemove --sync $((X + 249 + 60)) $((top + 28)) click --repeat 2 --delay 40 1
sleep 0.5
head -c $((30 * 1024 * 1024)) "$app/Gabarit/Cobol/Batch/F020-Gros.txt" | xclip -selection clipboard -i
sleep 0.5
xdotool mousemove --sync $((X + 85)) $((Y + 8)) click 1 # "Edition"
sleep 0.5
longest=0
xdotool key Up Return
for _ in $(seq 150); do # about 4 s: the opening and the refresh at activation
    a=$(now)
    timeout 10 xclip -o -selection primary >/dev/null 2>&1 || true
    ms=$(elapsed_ms "$a" "$(now)")
    [ "$ms" -gt "$longest" ] && longest=$ms
    sleep 0.02
done
xdotool search --name '^Presse-papier' >/dev/null || echo "the viewer never appeared"

printf '\n%-60s %8s %8s\n' "figure (real window, Xvfb + openbox)" "ms" "target"
printf '%-60s %8s %8s\n' "select + copy 30 MB: key press to the clipboard served" "$copy_ms" "< 1000"
printf '%-60s %8s %8s\n' "viewer opening on 30 MB: longest unanswered request" "$longest" "< 1000"
xdotool key ctrl+q
