#!/usr/bin/env bash
# A colleague on the share swaps a template for a FIFO and back without pause while the installed window
# goes up and down the objects with real keys: each read refuses the FIFO or reads the file, and the window
# never waits on it (the one that did kept its old title for good).
# Usage: swapping_fifo.sh BUILD_FOLDER
set -uo pipefail

build=${1:?usage: swapping_fifo.sh BUILD_FOLDER}
source "$(dirname "$0")/lib.sh"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
app="$prefix/lib/quipstack"
batch="$app/Gabarit/Partage/Essai"
mkdir -p "$batch"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
printf '==(Categorie)==>Partage<==\n==(SousCategorie)==>Essai<==\n' >"$XDG_CONFIG_HOME/Velmo Quipstack.pref"
printf 'READ F.\r\n' >"$batch/F010-Avant.txt"
printf 'WRITE R.\r\n' >"$work/regular"
mkfifo "$work/pipe"

start_fifo_swapper "$work/regular" "$work/pipe" "$batch/F020-Echange.txt" "$work/swapping"

e2e_start_display openbox

# Up and down between "Avant" and the swapped template, each arrival on it a read; then back on "Avant",
# whose name the title must show if the program still answers.
go_up_and_down() { # window
    for _ in $(seq 300); do xdotool key --window "$1" --delay 15 Down Up; done
    sleep 1
}
title_names() { # window, text: waits up to five seconds for the title to name the text
    for _ in $(seq 50); do
        [[ "$(wm_title "$1")" == *"$2"* ]] && return 0
        sleep 0.1
    done
    return 1
}

(cd "$work" && exec "$prefix/bin/quipstack" >"$work/program.log" 2>&1) &
pids+=($!)
window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Quipstack [0-9]' | head -n 1)
[ -n "$window" ] || { echo "the window never appeared"; cat "$work/program.log"; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --sync $((X + 120)) $((Y + HEIGHT - 473 + 400)) click 1 # the object list
sleep 0.3
xdotool key Home
go_up_and_down "$window"
xdotool key Down Up
if title_names "$window" Avant; then pass "the window read a swapping FIFO 300 times and still answers"; else
    fail "the window's title stayed '$(wm_title "$window")' after going over a swapping FIFO"
fi

rm -f "$work/swapping"
e2e_finish
