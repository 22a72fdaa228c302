#!/usr/bin/env bash
# "Paramètres" brings a running editor to the front on Wayland, installed, under sway (wlroots, headless;
# sway has xdg_activation_v1, weston 10 has not): the editor runs, the window is started after it and has
# the keyboard, Alt+F then Return are typed into it through a virtual keyboard (wtype), and the editor must
# become sway's focused window. The window asks the compositor for a token for that key (its surface, the
# seat and the key's serial, the editor's app id) and the editor activates itself with it (WAYLAND_DEBUG
# shows both). Without a token sway only marks the editor urgent. Skipped, with the reason, where sway or
# wtype is missing or sway does not start.
# Usage: wayland_activation.sh BUILD_FOLDER
set -uo pipefail

build=${1:?usage: wayland_activation.sh BUILD_FOLDER}
source "$(dirname "$0")/lib.sh"

skip() {
    echo "skipped: $1"
    exit 77
}
for tool in sway swaymsg wtype python3; do
    command -v "$tool" >/dev/null || skip "no $tool (scripts/setup-debian.sh installs it)"
done

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
app="$prefix/lib/quipstack"

# sway refuses to run as root: there it runs as nobody, in a folder of its own that the clients (root, who
# may open any socket) reach by the socket's full path.
compositor="$work/sway"
mkdir -p "$compositor/run"
chmod 711 "$work"
chmod 755 "$compositor"
chmod 700 "$compositor/run"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$compositor/run"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
cat >"$compositor/config" <<'CONFIG'
xwayland disable
focus_on_window_activation focus
CONFIG
chmod 644 "$compositor/config"
env -i PATH="$PATH" HOME="$compositor" XDG_RUNTIME_DIR="$compositor/run" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${as_user[@]}" sway -c "$compositor/config" \
    >"$work/sway.log" 2>&1 &
sway_pid=$!
pids+=("$sway_pid")
for _ in $(seq 100); do
    [ -S "$compositor/run/wayland-1" ] && compgen -G "$compositor/run/sway-ipc.*" >/dev/null && break
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.1
done
[ -S "$compositor/run/wayland-1" ] || skip "sway did not start: $(tail -n 3 "$work/sway.log" | tr '\n' ' ')"
export SWAYSOCK WAYLAND_DISPLAY="$compositor/run/wayland-1"
SWAYSOCK=$(compgen -G "$compositor/run/sway-ipc.*" | head -n 1)

export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_STATE_HOME="$work/state" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# As a Wayland session starts programs: its type and socket, no X11 display, no QT_QPA_PLATFORM.
wayland_run() { # log, program, arguments...
    local log=$1
    shift
    env -u QT_QPA_PLATFORM -u DISPLAY XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=client "$@" >"$work/$log.out" 2>"$work/$log" &
    run_pid=$!
    pids+=("$run_pid")
}
# Whether sway's focused window has app id $1 (its criteria: no JSON to read on every try).
is_focused() { swaymsg "[app_id=\"$1\" con_id=__focused__] nop" >/dev/null 2>&1; }
wait_focused() { # app id: waits up to ten seconds
    local end=$((SECONDS + 10))
    while ((SECONDS < end)); do
        is_focused "$1" && return 0
        sleep 0.1
    done
    return 1
}
# For the messages: the focused window's app id, and whether the editor is marked urgent.
focus_report() {
    swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
nodes = list(walk(json.load(sys.stdin)))
print("focused:", [n.get("app_id") for n in nodes if n.get("focused")],
      "editor urgent:", any(n.get("urgent") for n in nodes if n.get("app_id") == "fr.velmo.QuipstackParam"))'
}

wayland_run editor.log "$app/quipstack-param"
editor_pid=$run_pid
wait_focused fr.velmo.QuipstackParam || {
    fail "the editor never showed ($(focus_report)): $(head -c 300 "$work/editor.log.out")"
    e2e_finish
    exit
}
wayland_run window.log "$app/quipstack"
if wait_focused fr.velmo.Quipstack; then
    pass "the window started after the editor has the keyboard"
else
    fail "the window never took the keyboard ($(focus_report))"
    e2e_finish
    exit
fi
sleep 1 # "Paramètres" is enabled once the window has started

# "Paramètres" by the keyboard, as a user chooses it.
parametres() {
    # One virtual keyboard for the whole gesture: the window binds a keyboard only once the seat has one,
    # so the first keys wait for it; Alt+F opens "Fichier", whose first entry is "Paramètres".
    wtype -s 800 -M alt -s 100 -k f -m alt -s 800 -k Return
}
# The last token the window was given for the editor, and the request that asked for it.
given_token() {
    request=$(grep -Eo 'xdg_activation_token_v1@[0-9]+\.set_app_id\("fr\.velmo\.QuipstackParam"\)' \
        "$work/window.log" | tail -n 1 | cut -d. -f1)
    token=$(grep -Eo "${request:-none}\.done\(\"[^\"]*\"\)" "$work/window.log" | tail -n 1 |
        sed 's/.*done("\(.*\)")/\1/')
}

parametres
if wait_focused fr.velmo.QuipstackParam; then
    pass "\"Paramètres\" brings the running editor to the front"
else
    fail "after \"Paramètres\" the editor is not in front ($(focus_report))"
fi
# The token given for the editor's app id (Qt may ask one for the window itself too, as its menu closes).
given_token
if [ -n "$request" ] && grep -Eq "$request\.set_serial\([0-9]+, wl_seat@" "$work/window.log" &&
    grep -Eq "$request\.set_surface\(wl_surface@" "$work/window.log"; then
    pass "the window asked for a token with its surface, the key's serial and the editor's app id"
else
    fail "the window's token request: $(grep -E 'xdg_activation' "$work/window.log" | head -n 8 | tr '\n' ' ')"
fi
if [ -n "$token" ] && grep -Fq "activate(\"$token\", wl_surface@" "$work/editor.log"; then
    pass "the editor activated its window with the token the window was given"
else
    fail "the editor's activation: token '$token'; $(grep -E 'xdg_activation' "$work/editor.log" | head -n 4 | tr '\n' ' ')"
fi

# No editor running: the one "Paramètres" starts gets a fresh token and shows its first window with it (its
# protocol lines go to the window's log, whose output it inherits).
kill -s TERM "$editor_pid"
end=$((SECONDS + 10))
while kill -0 "$editor_pid" 2>/dev/null && ((SECONDS < end)); do sleep 0.1; done
first_token=$token
parametres
wait_focused fr.velmo.QuipstackParam
mapfile -t started < <(pgrep -f -x -- "$app/Quipstack Param.app")
pids+=("${started[@]}")
given_token
activated() {
    local end=$((SECONDS + 10))
    while ((SECONDS < end)); do
        grep -Fq "activate(\"$1\", wl_surface@" "$work/window.log" && return 0
        sleep 0.1
    done
    return 1
}
if [ -n "$token" ] && [ "$token" != "$first_token" ] && activated "$token"; then
    pass "an editor started by \"Paramètres\" shows its first window with the token given for it"
else
    fail "the started editor's activation: token '$token' (first '$first_token'); $(grep -E 'activate\(' "$work/window.log" | tail -n 3 | tr '\n' ' ')"
fi

e2e_finish
