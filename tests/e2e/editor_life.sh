#!/usr/bin/env bash
# The editor's unsaved work against the end of its process, installed, under openbox with real keys: edits
# typed and not saved, then SIGTERM while "Enregistrer les modifications ?" is up: the editor ends, its lock
# goes, and the next start offers the edits by the template's name; taken back and saved, the file holds
# exactly the text typed. SIGTERM while a start-up message is up ends the process: the next start gets a
# window of its own instead of handing its arguments to a hidden editor. Hand-overs to an editor with unsaved
# edits, each answered "Annuler" after the starting process has gone, keep the editor and its edits.
# Usage: editor_life.sh BUILD_FOLDER
set -uo pipefail

build=${1:?usage: editor_life.sh BUILD_FOLDER}
source "$(dirname "$0")/lib.sh"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
param="$prefix/bin/quipstack-param"
library="$work/Gabarit"
batch="$library/Cobol/Batch"
mkdir -p "$batch"
printf '       READ F.\r\n' >"$batch/F010-Lecture.txt"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_STATE_HOME="$work/state"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

e2e_start_display openbox

# Ctrl+S in the editor's window, then the template must hold exactly the bytes given (printf form).
save_and_expect() { # description, printf-form of the expected bytes
    xdotool windowactivate --sync "$editor" 2>/dev/null
    xdotool key ctrl+s
    sleep 1
    if cmp -s <(printf "$2") "$batch/F010-Lecture.txt"; then pass "$1"; else
        fail "$1: the saved file: $(od -c "$batch/F010-Lecture.txt" | head -3)"
    fi
}

# Waits up to 10 s for process $1 to end.
ended() {
    for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}

"$param" --library "$library" Cobol/Batch/Lecture >"$work/editor1.log" 2>&1 &
first=$!
pids+=("$first")
editor=$(e2e_find_window "$first" '^Quipstack Param') || { fail "no editor window"; cat "$work/editor1.log"; e2e_finish; exit; }
xdotool windowactivate --sync "$editor" 2>/dev/null
sleep 0.5
xdotool key ctrl+End
xdotool type --delay 30 '       MOVE 1 TO X.'
xdotool key Return
sleep 2 # the edits are kept a second after the last key
kept=$(ls "$XDG_STATE_HOME/quipstack/"*.unsaved 2>/dev/null | wc -l)
mode=$(stat -c %a "$XDG_STATE_HOME/quipstack" 2>/dev/null)
if [ "$kept" -eq 1 ] && [ "$mode" = 700 ]; then pass "typed edits are kept in the state folder (0700)"; else
    fail "kept edits: $kept file(s), folder mode '$mode'"
fi
lock="$batch/.~lock.F010-Lecture.txt#"
[ -f "$lock" ] || fail "no lock while editing"

# Quitter with unsaved edits asks; SIGTERM while it asks.
xdotool key ctrl+q
count=0
for _ in $(seq 50); do
    count=$(xdotool search --onlyvisible --pid "$first" 2>/dev/null | wc -l)
    [ "$count" -ge 2 ] && break
    sleep 0.1
done
[ "$count" -ge 2 ] || fail "no question on Quitter with unsaved edits ($count windows)"
kill -TERM "$first"
if ended "$first"; then
    wait "$first"
    status=$?
    [ "$status" -eq 0 ] && pass "SIGTERM during \"Enregistrer les modifications ?\" ends the editor" ||
        fail "the editor ended with status $status"
else
    fail "the editor still runs 10 s after SIGTERM during the question"
    kill -KILL "$first"
fi
[ -e "$lock" ] && fail "SIGTERM left the lock" || pass "SIGTERM freed the lock"
cmp -s <(printf '       READ F.\r\n') "$batch/F010-Lecture.txt" && pass "nothing was saved without asking" ||
    fail "the template changed on disk"

# The next start offers the edits by the template's name; Reprendre (the default button), then Ctrl+S.
"$param" --library "$library" >"$work/editor2.log" 2>&1 &
second=$!
pids+=("$second")
sleep 1
offer=$(xdotool search --onlyvisible --pid "$second" 2>/dev/null | wc -l)
editor=$(e2e_find_window "$second" '^Quipstack Param') || fail "no editor window at the next start"
if [ "$offer" -ge 2 ]; then
    # The question is the active window: Return takes its default button.
    xdotool key Return
    sleep 1
fi
title=$(xdotool getwindowname "$editor" 2>/dev/null)
case "$title" in *Lecture*'*') pass "the next start offers the kept edits and takes them back, unsaved" ;;
*) fail "after the offer the editor's title is '$title'" ;; esac
save_and_expect "saved after the restore, the file holds exactly the text typed before SIGTERM" \
    '       READ F.\r\n       MOVE 1 TO X.\r\n'
kept=$(ls "$XDG_STATE_HOME/quipstack/"*.unsaved 2>/dev/null | wc -l)
[ "$kept" -eq 0 ] && pass "the save removes the kept edits" || fail "$kept kept file(s) after the save"
kill -TERM "$second"
ended "$second" || { fail "the second editor ignores SIGTERM"; kill -KILL "$second"; }

# SIGTERM while a start-up message is up (a template that does not exist).
"$param" --library "$library" Cobol/Batch/Absent >"$work/editor3.log" 2>&1 &
third=$!
pids+=("$third")
e2e_find_window "$third" '.' >/dev/null || fail "no start-up message"
sleep 0.5
kill -TERM "$third"
if ended "$third"; then pass "SIGTERM during a start-up message ends the process"; else
    fail "the process runs on after SIGTERM during its start-up message"
fi
"$param" --library "$library" Cobol/Batch/Lecture >"$work/editor4.log" 2>&1 &
fourth=$!
pids+=("$fourth")
if editor=$(e2e_find_window "$fourth" '^Quipstack Param'); then
    pass "the next start has a window of its own"
else
    fail "the next start showed no window (handed to a hidden editor?): $(cat "$work/editor4.log")"
fi

# Hand-overs while the edits are unsaved: each start naming another template asks "Enregistrer ?" after the
# starting process has already gone; "Annuler" (Escape) keeps the editor, its template and its edits.
printf '       WRITE R.\r\n' >"$batch/F020-Ecriture.txt"
xdotool windowactivate --sync "$editor" 2>/dev/null
sleep 0.3
xdotool key ctrl+End
xdotool type --delay 30 '       ADD 1 TO Y.'
asked=0
for _ in $(seq 5); do
    "$param" --library "$library" Cobol/Batch/Ecriture >>"$work/handover.log" 2>&1
    for _ in $(seq 50); do
        [ "$(xdotool search --onlyvisible --pid "$fourth" 2>/dev/null | wc -l)" -ge 2 ] && break
        sleep 0.1
    done
    [ "$(xdotool search --onlyvisible --pid "$fourth" 2>/dev/null | wc -l)" -ge 2 ] && asked=$((asked + 1))
    sleep 0.3 # the starting process and its connection are long gone
    xdotool key Escape
    sleep 0.5
    kill -0 "$fourth" 2>/dev/null || break
done
title=$(xdotool getwindowname "$editor" 2>/dev/null)
if kill -0 "$fourth" 2>/dev/null && [ "$asked" -eq 5 ] && [[ "$title" == *Lecture*'*' ]]; then
    pass "five hand-overs during unsaved edits, each answered Annuler: the editor keeps its template and edits"
else
    fail "after the hand-overs: editor alive $(kill -0 "$fourth" 2>/dev/null && echo yes || echo no), asked $asked of 5, title '$title'"
fi
save_and_expect "the edits kept through the hand-overs are saved as typed" \
    '       READ F.\r\n       MOVE 1 TO X.\r\n       ADD 1 TO Y.'
kill -TERM "$fourth" 2>/dev/null
ended "$fourth" || kill -KILL "$fourth"

e2e_finish
