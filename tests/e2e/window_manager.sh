#!/usr/bin/env bash
# What a desktop user gets from the window manager and the keyboard, in a real X server with openbox: the
# titles the title bars show, where Tab lands in the indentation group, the clipboard viewer brought back
# from the task bar, and Ctrl+Q from the viewer once the main window is closed.
# Usage: window_manager.sh PATH/TO/quipstack
set -uo pipefail

program=${1:?usage: window_manager.sh PATH/TO/quipstack}
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox

app="$work/app"
mkdir -p "$app/Gabarit/Cobol/Batch"
cp "$program" "$app/quipstack"
printf 'MOVE A TO B\r\n' >"$app/Gabarit/Cobol/Batch/F010-Trace.txt"
export XDG_CONFIG_HOME="$work/config"

"$app/quipstack" >>"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
window=$(e2e_find_window "$program_pid" '^Quipstack')
[ -n "$window" ] || { echo "the window never appeared"; cat "$work/program.log" "$work/openbox.log"; exit 1; }
xdotool windowactivate --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"
content_top=$((Y + HEIGHT - 473))
sleep 1
click_at() { xdotool mousemove --sync $((X + $1)) $((content_top + $2)) click 1; sleep 0.3; }

# ---- titles, as the window manager shows them
title=$(wm_title "$window")
if [[ "$title" =~ ^Quipstack\ [0-9]+\.[0-9]+\.[0-9]+$ ]]; then pass "title bar after opening: $title"; else
    fail "title bar after opening: '$title'"
fi
click_at 120 400 # the list's empty area: the first row becomes current
xdotool key Down  # and the first arrow selects it
sleep 0.3
title=$(wm_title "$window")
if [[ "$title" =~ ^Quipstack\ [0-9.]+\ :\ Trace$ ]]; then pass "title bar after choosing: $title"; else
    fail "title bar after choosing: '$title'"
fi

# ---- Tab from the list reaches the indentation member that is on; Space there changes nothing
xdotool key --delay 80 Tab Tab Tab space
sleep 0.2
xdotool key Return
sleep 0.3
expect_clipboard "Tab lands on the indentation in force, Space keeps it" 'MOVE A TO B\n'

# ---- the viewer: opened from the Edition menu by keyboard, minimised, brought back by the same command
open_viewer_from_menu() {
    xdotool windowactivate --sync "$window"
    sleep 0.3
    xdotool key --delay 120 F10 Right Up Return # Fichier open, then Edition with its first item, then its last
    sleep 0.5
}
open_viewer_from_menu
viewer=$(e2e_find_window "$program_pid" '^Presse-papier$')
if [ -n "$viewer" ]; then pass "the viewer opens from the menu; its title bar reads 'Presse-papier'"; else
    fail "no window titled exactly 'Presse-papier' ($(xdotool search --pid "$program_pid" --name . getwindowname %@ 2>/dev/null | tr '\n' '|'))"
fi
iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
if [ -n "$viewer" ]; then
    xdotool windowminimize --sync "$viewer"
    sleep 0.3
    if iconic "$viewer"; then
        open_viewer_from_menu
        for _ in $(seq 20); do iconic "$viewer" || break; sleep 0.1; done
        if iconic "$viewer"; then fail "the minimised viewer stayed iconic"; else
            pass "the menu command brings a minimised viewer back"
        fi
        if [ "$(xdotool getactivewindow 2>/dev/null)" = "$viewer" ]; then pass "the viewer is brought to the front"; else
            fail "the active window is $(xdotool getactivewindow getwindowname 2>/dev/null), not the viewer"
        fi
    else
        fail "the window manager did not minimise the viewer"
    fi

    # ---- the main window closed by the window manager; Ctrl+Q from the viewer ends the program
    xdotool windowactivate --sync "$window"
    xdotool key alt+F4
    sleep 0.5
    if kill -0 "$program_pid" 2>/dev/null; then
        xdotool windowactivate --sync "$viewer"
        sleep 0.3
        xdotool key ctrl+q
        for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
        if kill -0 "$program_pid" 2>/dev/null; then fail "Ctrl+Q in the viewer alone did not quit"; else
            pass "Ctrl+Q quits from the viewer once the main window is closed"
        fi
    else
        fail "closing the main window ended the program while the viewer was open"
    fi
fi

e2e_finish
