#!/usr/bin/env bash
# The program in a Wayland session, under weston's headless backend: a native Wayland client (its own
# protocol traffic, WAYLAND_DEBUG=client, shows which display server it talks to), the app ids of the
# window and of the editor, and a window place that a Wayland run does not save, so that the next X11
# start (Xvfb + openbox) keeps its title bar on the screen. Skipped, with the reason, where weston cannot
# start.
# Usage: wayland.sh PATH/TO/quipstack (quipstack-param is looked for beside it)
set -uo pipefail

program=${1:?usage: wayland.sh PATH/TO/quipstack}
editor="$(dirname "$program")/quipstack-param"
source "$(dirname "$0")/lib.sh"

skip() {
    echo "skipped: $1"
    exit 77
}
command -v weston >/dev/null || skip "no weston (scripts/setup-debian.sh installs it)"

app="$work/app"
mkdir -p "$app/Gabarit/Cobol/Batch"
cp "$program" "$app/quipstack"
printf '       DISPLAY "X".\r\n' >"$app/Gabarit/Cobol/Batch/F010-Un.txt"
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# weston, headless: windows and surfaces, no seat.
socket=quipstack-e2e
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config >"$work/weston.log" 2>&1 &
weston_pid=$!
pids+=("$weston_pid")
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || skip "weston did not start: $(tail -n 3 "$work/weston.log" | tr '\n' ' ')"

# An X server beside it, as XWayland stands beside a Wayland desktop (openbox: for the X11 starts below).
e2e_start_display openbox

# As a Wayland desktop starts a program: the session's type and socket, no QT_QPA_PLATFORM, and an X11
# display too (XWayland's), which the program must not prefer.
wayland_run() { # log, program, arguments...
    local log=$1
    shift
    env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$socket" DISPLAY="$DISPLAY" \
        WAYLAND_DEBUG=client "$@" >"$work/$log.out" 2>"$work/$log" &
    run_pid=$!
    pids+=("$run_pid")
}
# Waits up to fifteen seconds for a protocol request in a client's log.
wait_for_request() { # log, extended regular expression
    for _ in $(seq 150); do
        grep -Eq "$2" "$work/$1" && return 0
        sleep 0.1
    done
    return 1
}
wait_end() { # pid: waits up to ten seconds
    for _ in $(seq 100); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

wayland_run window.log "$app/quipstack"
window_pid=$run_pid
if wait_for_request window.log 'xdg_toplevel@[0-9]+\.set_title\("Quipstack [0-9]'; then
    pass "the window is a native Wayland toplevel (xdg_toplevel, titled $(grep -Eo 'set_title\("[^"]*' "$work/window.log" | tail -n 1 | cut -c12-))"
else
    fail "no native Wayland window: $(grep -c . "$work/window.log") protocol lines; $(head -c 300 "$work/window.out")"
fi
if grep -Eq 'xdg_toplevel@[0-9]+\.set_app_id\("fr\.velmo\.Quipstack"\)' "$work/window.log"; then
    pass "its app id is the desktop entry's, fr.velmo.Quipstack"
else
    fail "its app id: $(grep -Eo 'set_app_id\([^)]*\)' "$work/window.log" | head -n 1)"
fi
if wait_for_request window.log 'wl_surface@[0-9]+\.attach\(wl_buffer'; then
    pass "the window draws into its own Wayland buffer"
else
    fail "the window never attached a buffer to its surface"
fi

# The window closes as at a session's end; what it saves has no place (a Wayland client cannot know it).
sleep 1
kill -s TERM "$window_pid"
wait_end "$window_pid" || { fail "the window did not end on SIGTERM"; kill -9 "$window_pid"; }
state="$XDG_CONFIG_HOME/Velmo Quipstack.state"
if [ -f "$state" ] && grep -Eq '^size=[0-9]+,[0-9]+$' "$state" && ! grep -q '^window=' "$state"; then
    pass "a Wayland run saves the size and no place ($(grep '^size=' "$state"))"
else
    fail "a Wayland run saved: $(cat "$state" 2>/dev/null | tr '\n' ' ')"
fi

# The editor beside it: native too, under its own desktop entry's id.
if [ -x "$editor" ]; then
    mkdir -p "$work/home"
    HOME="$work/home" wayland_run editor.log "$editor" --library "$app/Gabarit"
    editor_pid=$run_pid
    if wait_for_request editor.log 'xdg_toplevel@[0-9]+\.set_app_id\("fr\.velmo\.QuipstackParam"\)'; then
        pass "the editor is a native Wayland toplevel with the app id fr.velmo.QuipstackParam"
    else
        fail "the editor's app id: $(grep -Eo 'set_app_id\([^)]*\)' "$work/editor.log" | head -n 1)"
    fi
    kill -s TERM "$editor_pid"
    wait_end "$editor_pid" || kill -9 "$editor_pid"
else
    echo "no quipstack-param beside the program: its app id is not checked"
fi

# An X11 session with a Wayland socket in sight (a nested compositor): X11 still, where the keeper works.
unset QT_QPA_PLATFORM
env XDG_SESSION_TYPE=x11 WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=client "$app/quipstack" \
    >"$work/x11.out" 2>"$work/x11.log" &
x11_pid=$!
pids+=("$x11_pid")
window=$(e2e_find_window "$x11_pid" '^Quipstack')
if [ -n "$window" ] && ! grep -q 'wl_display@1' "$work/x11.log"; then
    pass "an X11 session's start is an X11 window, even with a Wayland socket set"
else
    fail "X11 session: window '${window:-none}', $(grep -c 'wl_display@1' "$work/x11.log") Wayland requests"
fi
# The size the Wayland run saved comes back; the window manager places the window, title bar in sight.
sleep 1
read -r frame_x frame_y < <(xwininfo -id "$window" -frame 2>/dev/null |
    awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
if [ -n "${frame_y:-}" ] && [ "$frame_y" -ge 0 ] && [ "$frame_x" -gt -100 ]; then
    pass "the next X11 start keeps the frame on the screen (at $frame_x,$frame_y)"
else
    fail "the next X11 start put the frame at ${frame_x:-?},${frame_y:-?}"
fi
kill -s TERM "$x11_pid"
wait_end "$x11_pid" || kill -9 "$x11_pid"

# A place saved off every screen (as a Wayland run once saved it) is not restored on X11.
printf 'window=-3,-30,760,500\n' >"$state"
"$app/quipstack" >>"$work/x11.out" 2>&1 &
x11_pid=$!
pids+=("$x11_pid")
window=$(e2e_find_window "$x11_pid" '^Quipstack')
sleep 1
read -r frame_x frame_y < <(xwininfo -id "$window" -frame 2>/dev/null |
    awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
if [ -n "${frame_y:-}" ] && [ "$frame_y" -ge 0 ]; then
    pass "a saved place with the title bar above the screen is not restored (frame at $frame_x,$frame_y)"
else
    fail "a saved place of -3,-30 put the frame at ${frame_x:-?},${frame_y:-?}"
fi
kill -s TERM "$x11_pid"
wait_end "$x11_pid" || kill -9 "$x11_pid"

e2e_finish
