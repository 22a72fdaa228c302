#!/usr/bin/env bash
# The merge key from outside, under a window manager (openbox): real key presses with xdotool, the
# clipboard read and written by xclip. "Copier + pp" holds only while Alt is down in the window; a menu or
# another window that takes the keyboard ends it, and a lone Alt tap never enters the menus.
# Usage: merge_key.sh PATH/TO/quipstack
set -uo pipefail

program=${1:?usage: merge_key.sh PATH/TO/quipstack}
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox

app="$work/app"
mkdir -p "$app/Gabarit/Cobol/Batch"
cp "$program" "$app/quipstack"
printf 'DISPLAY <Recup />\r\n' >"$app/Gabarit/Cobol/Batch/F010-Trace.txt"
export XDG_CONFIG_HOME="$work/config"

start_program
# Nothing read yet: a double-click on the empty part of the list leaves another program's clipboard alone.
printf 'SURPRISE' | xclip -selection clipboard -i
sleep 0.3
xdotool mousemove --sync $((X + 120)) $((content_top + 400)) click --repeat 2 --delay 80 1
sleep 0.4
if [ "$(xclip -o -selection clipboard 2>/dev/null)" = SURPRISE ]; then
    pass "a double-click with nothing read leaves the clipboard"
else
    fail "a double-click with nothing read changed the clipboard to '$(xclip -o -selection clipboard 2>/dev/null)'"
fi
# The object list has the keyboard; Down then Up select the first template.
xdotool mousemove --sync $((X + 120)) $((content_top + 400)) click 1
sleep 0.2
xdotool key --delay 60 Down Up
sleep 0.3

clipboard_now() { xclip -o -selection clipboard 2>/dev/null; }
# Puts "SURPRISE" on the clipboard from another program, presses the keys one after the other, then Return.
keys_then_return() {
    printf 'SURPRISE' | xclip -selection clipboard -i
    sleep 0.3
    for keys in "$@"; do
        xdotool key "$keys"
        sleep 0.4
    done
    xdotool key Return
    sleep 0.4
}
expect_plain_copy() { # description
    local got
    got=$(clipboard_now)
    case "$got" in
    *SURPRISE*) fail "$1: the former clipboard is there ('${got//$'\n'/ }')" ;;
    DISPLAY*) pass "$1" ;;
    *) fail "$1: the clipboard held '${got}'" ;;
    esac
}

keys_then_return alt+f Escape Escape
expect_plain_copy "Alt+F, Esc, Esc, Return copies plainly"
keys_then_return alt
expect_plain_copy "a lone Alt tap, then Return, copies plainly"
keys_then_return alt+f Escape Escape alt
expect_plain_copy "Alt+F, Esc, Esc, a lone Alt tap, Return copies plainly"
keys_then_return F10 Escape Escape
expect_plain_copy "F10 opens the menus; Esc, Esc, Return copies plainly"

# The merge itself still works while Alt is held in the window: Alt down, Return.
printf 'SURPRISE' | xclip -selection clipboard -i
sleep 0.3
xdotool keydown alt
sleep 0.3
xdotool key Return
sleep 0.3
xdotool keyup alt
sleep 0.3
got=$(clipboard_now)
if [[ "$got" == "DISPLAY SURPRISE"* ]]; then pass "Alt held, Return: the copy merges"; else
    fail "Alt held, Return: '${got}'"
fi

xdotool key ctrl+q
e2e_finish
