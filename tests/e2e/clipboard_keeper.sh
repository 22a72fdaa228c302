#!/usr/bin/env bash
# The copied snippet outlives the program on an X display without a clipboard manager: the built program and
# its keeper, copied side by side, driven with xdotool; the clipboard read by xclip after the program ended.
# Usage: clipboard_keeper.sh PATH/TO/quipstack PATH/TO/quipstack-keeper
set -uo pipefail

program=${1:?usage: clipboard_keeper.sh PATH/TO/quipstack PATH/TO/quipstack-keeper}
keeper=${2:?usage: clipboard_keeper.sh PATH/TO/quipstack PATH/TO/quipstack-keeper}
source "$(dirname "$0")/lib.sh"
e2e_start_display # bare Xvfb: no window manager, no clipboard manager

app="$work/Mes outils \$(x)"
mkdir -p "$app/Gabarit/Cobol/Batch"
cp "$program" "$app/quipstack"
cp "$keeper" "$app/quipstack-keeper"
printf "DISPLAY '\x80\xe9'\r\n* <User>\r\n" >"$app/Gabarit/Cobol/Batch/F010-Trace.txt"
export XDG_CONFIG_HOME="$work/config"

# Keepers started from our copy, whatever display they serve.
keepers() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        [ "$(readlink "$exe" 2>/dev/null)" = "$app/quipstack-keeper" ] && basename "$(dirname "$exe")"
    done
}
keeper_count() { keepers | wc -l; }
# Waits up to a second for every keeper to end; true when none is left.
keepers_end_within_a_second() {
    for _ in $(seq 10); do
        [ "$(keeper_count)" -eq 0 ] && return 0
        sleep 0.1
    done
    [ "$(keeper_count)" -eq 0 ]
}

click_at() { xdotool mousemove --sync $((X + $1)) $((content_top + $2)) click 1; sleep 0.2; }
# CR+LF endings, the first object, Return: the copy.
copy_first_object_crlf() {
    click_at 440 441 # CR+LF
    click_at 120 400 # the list's empty area
    xdotool key --delay 60 Down Up
    sleep 0.2
    xdotool key Return
    sleep "${1:-0.3}"
}
quit_program() {
    xdotool key ctrl+q
    for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || return 0; sleep 0.1; done
    fail "Ctrl+Q did not end the program"
}

# Copy, quit: another program reads exactly the copied bytes.
start_program
copy_first_object_crlf
if [ "$(keeper_count)" -eq 0 ]; then pass "no keeper while the program runs"; else fail "a keeper runs beside the program"; fi
quit_program
expect_clipboard "after Ctrl+Q the clipboard still holds the copy, CR+LF kept" "DISPLAY '\xe2\x82\xac\xc3\xa9'\r\n* U19xxx\r\n"
if [ "$(keeper_count)" -eq 1 ]; then pass "one keeper serves it"; else fail "$(keeper_count) keepers after the quit"; fi
# Latin-1 has no euro sign.
if [ "$(xclip -o -selection clipboard -t STRING | od -An -tx1 | tr -d ' \n')" = "$(hex "DISPLAY '?\xe9'\r\n* U19xxx\r\n")" ]; then
    pass "the STRING target gives the text in Latin-1"
else
    fail "STRING target: $(xclip -o -selection clipboard -t STRING | od -c | head -n 3)"
fi

# Two runs in a row: the second copy ends the first keeper, its quit starts one keeper again.
first_keeper=$(keepers)
start_program
copy_first_object_crlf
if [ -z "$(keepers)" ]; then pass "a new copy by the next run ends the former keeper"; else
    fail "keepers while the second run owns the clipboard: $(keepers)"
fi
quit_program
if [ "$(keeper_count)" -eq 1 ] && [ "$(keepers)" != "$first_keeper" ]; then pass "two runs in a row leave one keeper"; else
    fail "after two runs: keepers $(keepers | tr '\n' ' ')(the first was $first_keeper)"
fi

# Another program takes the clipboard: the keeper ends.
printf 'ailleurs' | xclip -selection clipboard -i
if keepers_end_within_a_second; then pass "another program's copy ends the keeper"; else fail "the keeper outlived another program's copy"; fi
expect_clipboard "the other program's text is on the clipboard" "ailleurs"

# A text of several MB goes over in pieces (INCR: the keeper sends 256 KiB at a time) and arrives whole.
for i in $(seq 120000); do printf '       MOVE WS-ZONE-%06d TO WS-SORTIE.\r\n' "$i"; done >"$app/Gabarit/Cobol/Batch/F010-Trace.txt"
start_program
copy_first_object_crlf 2
quit_program
if xclip -o -selection clipboard | cmp -s - "$app/Gabarit/Cobol/Batch/F010-Trace.txt"; then
    pass "a $(stat -c %s "$app/Gabarit/Cobol/Batch/F010-Trace.txt")-byte copy arrives whole from the keeper"
else
    fail "the large copy differs: $(xclip -o -selection clipboard | wc -c) bytes read"
fi

# The X server ends: the keeper ends with it.
if [ "$(keeper_count)" -eq 1 ]; then
    kill "${pids[0]}" # Xvfb, started first
    if keepers_end_within_a_second; then pass "the keeper ends with the X server"; else fail "the keeper outlived the X server"; fi
else
    fail "no keeper to watch end with the X server"
fi

e2e_finish
