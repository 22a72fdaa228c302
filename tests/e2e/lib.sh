#!/usr/bin/env bash
# Shared pieces of the end-to-end roads: a private X server (with a window manager on request), a work
# folder cleaned at exit, pass/fail counting and clipboard readers. Source it, then call e2e_start_display.

for tool in Xvfb xdotool xclip; do
    command -v "$tool" >/dev/null || { echo "missing $tool: scripts/setup-debian.sh installs it"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   - $1"; }
fail() { failed=$((failed + 1)); echo "FAIL - $1"; }
# Prints the closing line and gives the exit status of the whole road.
e2e_finish() {
    echo "$passed passed, $failed failed"
    # A failure under a window manager that went away is the machine's, not the program's: say which.
    if [ "$failed" -ne 0 ] && [ -f "$work/openbox.log" ]; then
        local supported
        supported=$(xprop -root _NET_SUPPORTED 2>/dev/null)
        [[ "$supported" == *_NET_ACTIVE_WINDOW* ]] || echo "the window manager is gone; its log:"
        cat "$work/openbox.log"
    fi
    [ "$failed" -eq 0 ]
}

# Starts Xvfb on a free display and exports DISPLAY; with "openbox", a window manager runs on it too, so
# titles, focus and iconic states are what a desktop user gets.
e2e_start_display() {
    local displayfd number
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    read -r -t 10 number <&"$displayfd" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
    if [ "${1:-}" = openbox ]; then
        command -v openbox >/dev/null || { echo "missing openbox: scripts/setup-debian.sh installs it"; exit 1; }
        e2e_start_window_manager || {
            echo "the window manager never became ready on $DISPLAY"
            cat "$work/openbox.log"
            exit 1
        }
    fi
}

# Starts openbox and waits until it announces what it supports: activating a window before that is
# refused, and every later step would fail for a reason that is not the program's. A busy machine may
# take long to start it, or lose it while it starts; it gets three tries of up to twenty seconds.
e2e_start_window_manager() {
    local attempt wm supported
    for attempt in 1 2 3; do
        openbox --sm-disable >>"$work/openbox.log" 2>&1 &
        wm=$!
        pids+=("$wm")
        for _ in $(seq 200); do
            # Read whole before matching: grep -q closing the pipe early would fail xprop under pipefail.
            supported=$(xprop -root _NET_SUPPORTED 2>/dev/null)
            [[ "$supported" == *_NET_ACTIVE_WINDOW* ]] && return 0
            kill -0 "$wm" 2>/dev/null || break
            sleep 0.1
        done
        echo "openbox try $attempt did not become ready" >>"$work/openbox.log"
        kill "$wm" 2>/dev/null
        wait "$wm" 2>/dev/null
    done
    return 1
}

clipboard_hex() { xclip -o -selection "${1:-clipboard}" 2>/dev/null | od -An -tx1 | tr -d ' \n'; }
hex() { printf "$1" | od -An -tx1 | tr -d ' \n'; }

expect_clipboard() { # description, printf-form of the expected bytes
    local got want
    got=$(clipboard_hex)
    want=$(hex "$2")
    if [ "$got" = "$want" ]; then pass "$1"; else
        fail "$1: the clipboard held $(xclip -o -selection clipboard 2>/dev/null | od -c | head -n 3), expected $(printf "$2" | od -c | head -n 3)"
    fi
}

# The first visible window of process $1 whose title matches $2, waiting up to fifteen seconds for it.
# (xdotool's own --sync does not combine with --all --pid.)
e2e_find_window() {
    local found
    for _ in $(seq 150); do
        found=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n 1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}

# Starts "$app/quipstack" (no window manager needed), waits for its window and activates it; sets
# program_pid, window, the client area's X Y WIDTH HEIGHT, and content_top, the top of the 722 x 473 content
# below the menu bar.
start_program() {
    "$app/quipstack" >>"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    # This process's own window: one of an earlier run may still be closing, and vanish under a search by
    # title alone.
    window=$(e2e_find_window "$program_pid" '^Quipstack')
    [ -n "$window" ] || { echo "the window never appeared"; cat "$work/program.log"; exit 1; }
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    eval "$(xdotool getwindowgeometry --shell "$window")" # X Y WIDTH HEIGHT of the client area
    content_top=$((Y + HEIGHT - 473))                     # the menu bar stands above the 722 x 473 content
    sleep 1
}

# The title the window manager shows for a window.
wm_title() { xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME([^)]*) = "\(.*\)"$/\1/p'; }

# Swaps a FIFO and a regular file over TARGET as fast as the file system allows (hard links renamed over it
# in turn, so the name always exists and is always one or the other), until the flag file FLAG goes. Runs in
# the background; waits until TARGET exists.
start_fifo_swapper() { # REGULAR PIPE TARGET FLAG
    python3 - "$@" <<'PY' &
import os, sys
regular, pipe, target, flag = sys.argv[1:]
open(flag, "w").close()
side = 0
while os.path.exists(flag):
    link = target + ".next"
    os.link((regular, pipe)[side], link)
    os.rename(link, target)
    side ^= 1
PY
    pids+=($!)
    until [ -e "$3" ]; do sleep 0.01; done
}
