#!/usr/bin/env bash
# Faults met in daily use, looked at from outside in a real X server with openbox: the line ending a first
# start copies and the window state the next start brings back (a state file beside the three-entry
# preferences), a library folder out of reach, the copy button's caption following Alt itself, the window
# icon, and the window grown for a larger font set by a platform theme (qt6ct) for the whole application.
# Usage: daily_use.sh PATH/TO/quipstack
set -uo pipefail

program=${1:?usage: daily_use.sh PATH/TO/quipstack}
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox

app="$work/app"
mkdir -p "$app/Gabarit/Cobol/Batch"
cp "$program" "$app/quipstack"
printf 'DISPLAY <Recup />\r\nFIN\r\n' >"$app/Gabarit/Cobol/Batch/F010-Trace.txt"
export XDG_CONFIG_HOME="$work/config"
prefs="$XDG_CONFIG_HOME/Velmo Quipstack.pref"
state="$XDG_CONFIG_HOME/Velmo Quipstack.state"

start() {
    "$app/quipstack" >>"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    window=$(e2e_find_window "$program_pid" '^Quipstack')
    [ -n "$window" ] || { echo "the window never appeared"; cat "$work/program.log"; exit 1; }
    xdotool windowactivate --sync "$window"
    client_geometry
    content_top=$((Y + HEIGHT - content_height))
    sleep 1
}
quit() {
    xdotool windowactivate --sync "$window" 2>/dev/null
    xdotool key ctrl+q
    for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || return 0; sleep 0.1; done
    fail "Ctrl+Q did not end the program"
}
click_at() { xdotool mousemove --sync $((X + $1)) $((content_top + $2)) click 1; sleep 0.3; }
choose_first_and_return() {
    click_at 120 400
    xdotool key --delay 60 Down Up
    sleep 0.2
    xdotool key Return
    sleep 0.3
}
# The client area's X Y WIDTH HEIGHT on the screen. Under openbox xdotool's own figure is off by the frame.
client_geometry() {
    eval "$(xwininfo -id "$window" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/X=\1/p;
        s/^ *Absolute upper-left Y: *\(-*[0-9]*\)/Y=\1/p; s/^ *Width: *\([0-9]*\)/WIDTH=\1/p;
        s/^ *Height: *\([0-9]*\)/HEIGHT=\1/p')"
}
min_size() { xprop -id "$1" WM_NORMAL_HINTS | sed -n 's/.*program specified minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p'; }
content_height=473

# ---- a first start copies with the platform's line ending (LF), not CR
start
choose_first_and_return
expect_clipboard "a first start copies with LF" 'DISPLAY \nFIN\n'

# ---- the window icon is set for the window manager
# (openbox puts its own 48 x 48 icon on a window that has none: ours comes in several sizes, 16 x 16 first.)
icon=$(xprop -id "$window" _NET_WM_ICON | head -n 1)
if [[ "$icon" == *"Icon (16 x 16)"* ]]; then pass "the window carries its own icon"; else
    fail "the window's icon: ${icon:0:60}"
fi
# The large size a task switcher shows comes once the window is painted (the window starts with the small
# ones; Qt's X11 window leaves the 256 px drawing out of this property, before and after).
for _ in $(seq 50); do
    xprop -id "$window" _NET_WM_ICON | grep -q "Icon (128 x 128)" && break
    sleep 0.1
done
if xprop -id "$window" _NET_WM_ICON | grep -q "Icon (128 x 128)"; then pass "the window's icon comes in 128 x 128 too"
else fail "no 128 x 128 icon on the window"; fi

# ---- Alt switches the caption at once, the pointer standing still; releasing it gives the plain copy back
click_at 504 441 # LF, whatever the first start chose
printf 'WS-A' | xclip -selection clipboard -i
sleep 0.2
xdotool keydown alt
sleep 0.3
xdotool key Return # Alt held: "Copier + pp"
sleep 0.3
xdotool keyup alt
sleep 0.2
expect_clipboard "Alt pressed without a pointer move: Return merges" 'DISPLAY WS-A\nFIN\n'
printf 'WS-B' | xclip -selection clipboard -i
xdotool keydown alt
xdotool mousemove_relative --sync 5 5
xdotool mousemove_relative --sync -- -5 -5
sleep 0.2
xdotool keyup alt
sleep 0.3
xdotool key Return # released, no pointer move since: "Copier" again
sleep 0.3
expect_clipboard "Alt released without a pointer move: Return copies plainly" 'DISPLAY \nFIN\n'

# ---- the last choices come back: line ending, zoom, size and place; the preferences keep three entries
click_at 440 441 # CR+LF
click_at 400 200 # the display
xdotool key ctrl+plus ctrl+plus
xdotool windowsize --sync "$window" 900 620
xdotool windowmove --sync "$window" 130 90
sleep 0.5
client_geometry
before="$X $Y $WIDTH $HEIGHT"
quit
if [ "$(grep -c . "$prefs")" -eq 3 ] && [ "$(grep -o '==(' "$prefs" | wc -l)" -eq 3 ]; then
    pass "the preferences file keeps exactly its three entries"
else
    fail "preferences file: $(cat "$prefs")"
fi
if grep -qx 'eol=crlf' "$state" && grep -qx 'zoom=2' "$state"; then pass "the state file holds the line ending and zoom"; else
    fail "state file: $(cat "$state" 2>&1)"
fi
start
if [ "$X $Y $WIDTH $HEIGHT" = "$before" ]; then pass "size and place come back ($before)"; else
    fail "the window came back at $X $Y $WIDTH $HEIGHT, left at $before"
fi
quit

# ---- a library out of reach: the window says which folder and why; the remembered choice stays
rm -rf "$app/Gabarit"
ln -s "$work/partage non monté/Gabarit" "$app/Gabarit"
rm -f "$state" # back to the design size, so the display is found where it is drawn
content_height=473
printf '==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>)<==\n' >"$prefs"
start
click_at 400 200
xdotool key ctrl+a ctrl+c
sleep 0.3
said=$(xclip -o -selection clipboard 2>/dev/null)
if [[ "$said" == "Bibliothèque inaccessible : « $app/Gabarit »"* && "$said" == *"lien vers « $work/partage non monté/Gabarit »"* ]]; then
    pass "the window names the missing folder and says why"
else
    fail "the display said: $said"
fi
quit
if [ "$(cat "$prefs")" = "$(printf '==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>)<==')" ]; then
    pass "closing keeps the remembered category and language"
else
    fail "preferences after closing: $(cat "$prefs")"
fi

# ---- rows that are no template: arrows pass over a separator and a refused name; a template that cannot be
# read leaves nothing to paste, so Return keeps what the clipboard held
rm -f "$app/Gabarit"
mkdir -p "$app/Gabarit/Cobol/Batch"
printf 'DISPLAY <Recup />\r\nFIN\r\n' >"$app/Gabarit/Cobol/Batch/F010-Trace.txt"
: >"$app/Gabarit/Cobol/Batch/F020--------.txt"
printf 'REFUS\r\n' >"$app/Gabarit/Cobol/Batch/F030-Sans extension"
truncate -s 33M "$app/Gabarit/Cobol/Batch/F040-Gros.txt"
start
choose_first_and_return
expect_clipboard "the first template is copied" 'DISPLAY \nFIN\n'
printf 'PRECIOUS' | xclip -selection clipboard
sleep 0.3
xdotool key Down
sleep 0.3
xdotool key Return
sleep 0.4
expect_clipboard "Down passes over the separator and the refused row; an unreadable template pastes nothing" 'PRECIOUS'
click_at 400 200
xdotool key ctrl+a ctrl+c
sleep 0.3
said=$(xclip -o -selection clipboard 2>/dev/null)
if [ "$said" = "Non lu : ce gabarit dépasse 32 Mio." ]; then pass "the display says why the template was not read"; else
    fail "the display said: $said"
fi
quit

# ---- a larger application font (qt6ct, as a desktop's platform theme sets it): the window grows
if [ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqt6ct.so ] ||
    ls /usr/lib/*/qt6/plugins/platformthemes/libqt6ct.so >/dev/null 2>&1; then
    rm -f "$state"
    start
    read -r design_w design_h < <(min_size "$window")
    quit
    for points in 11 12; do
        mkdir -p "$XDG_CONFIG_HOME/qt6ct"
        printf '[Fonts]\ngeneral="DejaVu Sans,%s,-1,5,50,0,0,0,0,0"\nfixed="DejaVu Sans Mono,%s,-1,5,50,0,0,0,0,0"\n' \
            "$points" "$points" >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
        rm -f "$state"
        QT_QPA_PLATFORMTHEME=qt6ct start
        read -r w h < <(min_size "$window")
        if [ "$w" -gt "$design_w" ] && [ "$h" -gt "$design_h" ]; then
            pass "at $points pt the minimum grows from ${design_w}x$design_h to ${w}x$h"
        else
            fail "at $points pt the minimum is ${w}x$h (design font: ${design_w}x$design_h)"
        fi
        quit
    done
else
    fail "qt6ct is missing: scripts/setup-debian.sh installs it"
fi

e2e_finish
