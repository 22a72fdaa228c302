#!/usr/bin/env bash
# The copied snippet outlives the program on an X display without a clipboard manager: the built program and
# its keeper, copied side by side, driven with xdotool; the clipboard read by xclip after the program ended.
# Usage: clipboard_keeper.sh PATH/TO/quipstack PATH/TO/quipstack-keeper PATH/TO/selection_probe
set -uo pipefail

usage="usage: clipboard_keeper.sh PATH/TO/quipstack PATH/TO/quipstack-keeper PATH/TO/selection_probe"
program=${1:?$usage}
keeper=${2:?$usage}
probe=${3:?$usage}
source "$(dirname "$0")/lib.sh"
e2e_start_display # bare Xvfb: no window manager, no clipboard manager

app="$work/Mes outils \$(x)"
mkdir -p "$app/Gabarit/Cobol/Batch"
cp "$program" "$app/quipstack"
cp "$keeper" "$app/quipstack-keeper"
printf "DISPLAY '\x80\xe9'\r\n* <User>\r\n" >"$app/Gabarit/Cobol/Batch/F010-Trace.txt"
export XDG_CONFIG_HOME="$work/config"

# Keepers started from our copy, whatever display they serve (the name as the kernel keeps it, 15 bytes).
keepers() {
    local pid
    for pid in $(pgrep -x quipstack-keepe); do
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$app/quipstack-keeper" ] && echo "$pid"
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

# The keeper offers what the program offered, and answers MULTIPLE as the program did.
printf '\x80\r\nB\r\n' >"$app/Gabarit/Cobol/Batch/F010-Trace.txt"
start_program
copy_first_object_crlf
targets_running=$(xclip -o -selection clipboard -t TARGETS | tr '\n' ' ')
multiple_running=$("$probe" multiple UTF8_STRING TIMESTAMP text/plain\;charset=utf-8)
quit_program
targets_kept=$(xclip -o -selection clipboard -t TARGETS | tr '\n' ' ')
# SAVE_TARGETS is a request to a clipboard manager, with nothing to hand over: the keeper leaves it out.
if [ "$targets_kept" = "${targets_running/SAVE_TARGETS /}" ]; then pass "the keeper offers the program's targets: $targets_kept"; else
    fail "targets: the program offered '$targets_running', the keeper '$targets_kept'"
fi
multiple_kept=$("$probe" multiple UTF8_STRING TIMESTAMP text/plain\;charset=utf-8)
# The same conversions, TIMESTAMP included (the keeper holds the clipboard since the program's own time);
# the target nobody offered refused as ICCCM asks, its property None in the list (Qt leaves it named, unset).
if [ "$(grep -v '^text/plain;charset' <<<"$multiple_kept")" = "$(grep -v '^text/plain;charset' <<<"$multiple_running")" ] &&
    grep -qx "UTF8_STRING UTF8_STRING $(hex '\xe2\x82\xac\r\nB\r\n')" <<<"$multiple_kept" &&
    grep -qx 'text/plain;charset=utf-8 none' <<<"$multiple_kept"; then
    pass "MULTIPLE: each conversion and the time as the program gave them, the target not offered refused"
else
    fail "MULTIPLE: the program answered '$multiple_running', the keeper '$multiple_kept'"
fi
wait "$program_pid" 2>/dev/null

# The races below use a 30 MB text, so that the hand-over lasts a while; each starts without a keeper.
awk 'BEGIN { for (i = 1; i <= 700000; i++) printf "       MOVE WS-ZONE-%07d TO WS-SORTIE.\r\n", i }' \
    >"$app/Gabarit/Cobol/Batch/F010-Trace.txt"
end_keepers() {
    for pid in $(keepers); do kill "$pid"; done
    keepers_end_within_a_second
}
# Copies the 30 MB text and waits until the program owns the clipboard (its owner changes).
copy_30mb() {
    local before
    printf 'avant' | xclip -selection clipboard -i
    before=$("$probe" owner)
    start_program
    copy_first_object_crlf 0.1
    for _ in $(seq 150); do
        [ "$("$probe" owner)" != "$before" ] && return 0
        sleep 0.1
    done
    fail "the 30 MB copy never reached the clipboard"
}
# The keeper that the ending program starts, as soon as it runs (nothing after five seconds).
new_keeper() {
    for _ in $(seq 1000); do
        [ -n "$(keepers)" ] && break
        sleep 0.005
    done
    keepers | head -n 1
}

# A copy made elsewhere while the keeper starts wins: the keeper takes the clipboard with the time at which the
# program took it, which the server refuses after a newer copy; then it ends at once. The keeper is held
# back once it runs (as a busy machine would), so that the other copy surely comes first.
end_keepers
copy_30mb
xdotool key ctrl+q
started=$(new_keeper)
if [ -n "$started" ]; then
    kill -STOP "$started"
    printf 'plus récent' | xclip -selection clipboard -i
    kill -CONT "$started"
    wait "$program_pid" 2>/dev/null
    if keepers_end_within_a_second; then pass "a keeper that lost the race ends at once"; else fail "the keeper still runs after a newer copy"; fi
    expect_clipboard "the newer copy made while the keeper started stays on the clipboard" "plus récent"
else
    fail "no keeper started after the quit"
fi

# The same unhindered: xclip copying right after the quit.
end_keepers
copy_30mb
xdotool key ctrl+q
new_keeper >/dev/null
printf 'aussitôt' | xclip -selection clipboard -i
wait "$program_pid" 2>/dev/null
keepers_end_within_a_second || fail "the keeper still runs after xclip's copy"
if [ "$(xclip -o -selection clipboard | head -c 40)" = "aussitôt" ]; then pass "xclip copying right after the quit keeps its copy"; else
    fail "after the quit xclip's copy was replaced by: $(xclip -o -selection clipboard | head -c 40 | od -c | head -n 2)"
fi

# SIGTERM (a logout), then SIGKILL while the program hands the 30 MB text over: the keeper serves the whole
# text or nothing, never a part. The keeper is held back once it runs so that the kill lands mid-way.
end_keepers
copy_30mb
kill -TERM "$program_pid"
started=$(new_keeper)
if [ -n "$started" ]; then
    kill -STOP "$started"
    sleep 0.05
    kill -KILL "$program_pid"
    wait "$program_pid" 2>/dev/null
    kill -CONT "$started"
    sleep 0.5
    if keepers_end_within_a_second; then pass "a keeper handed a cut text ends"; else fail "a keeper serves after the program was killed mid-way"; fi
    if xclip -o -selection clipboard >"$work/after-kill" 2>/dev/null && [ -s "$work/after-kill" ]; then
        fail "after the kill the clipboard holds $(stat -c %s "$work/after-kill") of $(stat -c %s "$app/Gabarit/Cobol/Batch/F010-Trace.txt") bytes"
    else
        pass "after the kill nobody serves a part of the text"
    fi
else
    fail "no keeper started after SIGTERM"
fi

# The hand-over itself, fed to the keeper by hand: only a whole one, with a time no older than the last
# change of the clipboard, makes it the owner.
earlier=$("$probe" time)
sleep 0.05
printf 'ailleurs' | xclip -selection clipboard -i
now=$("$probe" time)
handover() { printf 'quipstack-keeper 1\ntime %s\ntargets TARGETS UTF8_STRING\nlength %s\n%s' "$1" "$2" "$3"; }
for case in "cut short|$now|10|court" "longer than said|$now|2|trop long" "no header||0|ailleurs" \
    "older than the last copy|$earlier|6|ancien"; do
    IFS='|' read -r what time length text <<<"$case"
    # A keeper that took the clipboard would serve it until the next copy: stopped after a while.
    if [ "$what" = "no header" ]; then printf 'texte nu' | timeout 5 "$app/quipstack-keeper"; else
        handover "$time" "$length" "$text" | timeout 5 "$app/quipstack-keeper"
    fi
    status=$?
    if [ "$status" -ne 0 ] && [ "$(xclip -o -selection clipboard)" = ailleurs ]; then pass "keeper fed a hand-over $what: ends, clipboard untouched"; else
        fail "keeper fed a hand-over $what: status $status, clipboard '$(xclip -o -selection clipboard | head -c 40)'"
    fi
done
handover "$now" 6 "entier" | "$app/quipstack-keeper" &
pids+=($!)
for _ in $(seq 50); do [ "$(xclip -o -selection clipboard)" = entier ] && break; sleep 0.1; done
expect_clipboard "keeper fed a whole hand-over with the owner's time: takes the clipboard" "entier"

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
