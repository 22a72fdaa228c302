#!/usr/bin/env bash
# The clipboard shared with other programs, seen from outside: text copied in a GTK program (mousepad) and
# merged; the copy kept after the end pasted into that GTK program; and a clipboard owner that never
# answers, which a plain copy does not wait for and a merge waits for only a bounded time.
# Usage: clipboard_other_programs.sh PATH/TO/quipstack PATH/TO/quipstack-keeper PATH/TO/selection_probe
set -uo pipefail

usage="usage: clipboard_other_programs.sh PATH/TO/quipstack PATH/TO/quipstack-keeper PATH/TO/selection_probe"
program=${1:?$usage}
keeper=${2:?$usage}
probe=${3:?$usage}
source "$(dirname "$0")/lib.sh"
for tool in mousepad dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "missing $tool: scripts/setup-debian.sh installs it"; exit 1; }
done
e2e_start_display # bare Xvfb: no clipboard manager

app="$work/app"
mkdir -p "$app/Gabarit/Cobol/Batch"
cp "$program" "$app/quipstack"
cp "$keeper" "$app/quipstack-keeper"
template="$app/Gabarit/Cobol/Batch/F010-Trace.txt"
export XDG_CONFIG_HOME="$work/config" HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

click_at() { xdotool mousemove --sync $((X + $1)) $((content_top + $2)) click 1; sleep 0.2; }
choose_crlf_and_first_object() {
    click_at 440 441 # CR+LF
    click_at 120 400 # the list's empty area
    xdotool key --delay 60 Down Up
    sleep 0.3
}
quit_program() {
    xdotool key ctrl+q
    for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || return 0; sleep 0.1; done
    fail "Ctrl+Q did not end the program"
}
# mousepad runs in a session of its own (with its own session bus), ended whole: it and whatever the bus
# started for it. No accessibility bus and no dconf service.
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
editors=()
end_editors() { for sid in "${editors[@]}"; do pkill -s "$sid" 2>/dev/null; done; }
trap 'end_editors; cleanup' EXIT
# Opens a file in mousepad and brings its window forward; sets editor_pid.
open_in_mousepad() {
    setsid dbus-run-session -- mousepad "$1" >>"$work/mousepad.log" 2>&1 &
    editor_pid=$!
    editors+=("$editor_pid")
    local editor
    editor=$(timeout 30 xdotool search --sync --onlyvisible --name "$(basename "$1") - Mousepad" | head -n 1)
    [ -n "$editor" ] || { fail "mousepad's window never appeared"; return 1; }
    xdotool windowactivate --sync "$editor" 2>/dev/null || xdotool windowfocus --sync "$editor"
    sleep 0.5
}
close_mousepad() {
    pkill -s "$editor_pid" 2>/dev/null
    wait "$editor_pid" 2>/dev/null
}
# Seconds (to a tenth) until the clipboard leaves owner $1, waiting at most $2 seconds.
seconds_until_owner_changes() {
    local start now
    start=$(date +%s%N)
    for _ in $(seq $(($2 * 10))); do
        [ "$("$probe" owner)" != "$1" ] && break
        sleep 0.1
    done
    now=$(date +%s%N)
    echo $(((now - start) / 100000000)) | sed 's/.$/.&/;s/^\./0./'
}

# Text copied in mousepad, merged: the lines keep mousepad's own breaks (GTK's text/plain;charset=utf-8 would
# give CR+LF; UTF8_STRING gives what the user copied).
printf 'A\nB' >"$work/copied.txt"
if open_in_mousepad "$work/copied.txt"; then
    xdotool key ctrl+a ctrl+c
    sleep 0.5
    printf 'X<Recup />Y\r\n' >"$template"
    start_program
    choose_crlf_and_first_object
    xdotool key ctrl+Return
    sleep 0.5
    expect_clipboard "a merge of text copied in mousepad keeps its LF" 'XA\nBY\r\n'
    quit_program
    close_mousepad
fi

# After the quit, mousepad pastes a CR+LF copy with its CR+LF: the keeper offers what the program offered,
# and GTK turns CR+LF into LF only in the text/plain;charset=utf-8 the program never offered.
printf 'L1\r\nL2\r\n' >"$template"
start_program
choose_crlf_and_first_object
xdotool key Return
sleep 0.5
quit_program
: >"$work/pasted.txt"
if open_in_mousepad "$work/pasted.txt"; then
    xdotool key ctrl+v
    sleep 0.5
    xdotool key ctrl+s
    for _ in $(seq 30); do [ -s "$work/pasted.txt" ] && break; sleep 0.1; done
    if [ "$(od -An -tx1 "$work/pasted.txt" | tr -d ' \n')" = "$(hex 'L1\r\nL2\r\n')" ]; then
        pass "mousepad pastes the kept CR+LF copy with CR+LF"
    else
        fail "mousepad saved $(od -c "$work/pasted.txt" | head -n 2) from the kept copy"
    fi
    close_mousepad
fi

# An owner that never answers (a stopped xclip): a plain copy does not ask it for anything; a merge gives up
# after its bound and copies as from a clipboard without text (the placeholder removed).
printf 'T<Recup />\r\n' >"$template"
start_program
choose_crlf_and_first_object
printf 'figé' | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
stalled=$!
pids+=("$stalled")
sleep 0.3
kill -STOP "$stalled"
silent=$("$probe" owner)
xdotool key Return &
took=$(seconds_until_owner_changes "$silent" 15)
if [ "${took%.*}" -lt 2 ]; then pass "a plain copy beside a silent owner takes ${took} s"; else
    fail "a plain copy waited ${took} s on a clipboard owner that never answers"
fi
expect_clipboard "the plain copy beside a silent owner" 'T\r\n'
kill -KILL "$stalled" # a stopped process would not act on the cleanup's SIGTERM
printf 'figé' | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
stalled=$!
pids+=("$stalled")
sleep 0.3
kill -STOP "$stalled"
silent=$("$probe" owner)
xdotool key ctrl+Return &
took=$(seconds_until_owner_changes "$silent" 15)
if [ "${took%.*}" -ge 1 ] && [ "${took%.*}" -lt 5 ]; then pass "a merge beside a silent owner gives up after ${took} s"; else
    fail "a merge beside a silent owner took ${took} s (the bound is 2 s)"
fi
expect_clipboard "the merge beside a silent owner copies as from an empty clipboard" 'T\r\n'
kill -KILL "$stalled"

# A text of 2 MB held by another program comes over in pieces (xclip hands over 1 MB at a time) and merges whole.
awk 'BEGIN { for (i = 1; i <= 170000; i++) printf "ligne %06d\n", i }' >"$work/large.txt"
xclip -selection clipboard -i "$work/large.txt"
large_owner=$("$probe" owner)
xdotool key ctrl+Return
seconds_until_owner_changes "$large_owner" 15 >/dev/null
{ printf 'T'; cat "$work/large.txt"; printf '\r\n'; } >"$work/large-expected.txt"
if xclip -o -selection clipboard | cmp -s - "$work/large-expected.txt"; then pass "a 2 MB text of another program merges whole"; else
    fail "the 2 MB merge gave $(xclip -o -selection clipboard | wc -c) bytes, $(wc -c <"$work/large-expected.txt") expected"
fi
quit_program

e2e_finish
