#!/usr/bin/env bash
# How the program ends when it is not asked through its own quit command: SIGTERM and SIGHUP (what a
# desktop sends when the session ends), SIGINT and SIGQUIT (Ctrl+C, Ctrl+\ in a terminal) and the loss of
# the X server must still write the preferences; the companion gets the user's own environment; an
# application folder that cannot be named must not turn the current folder into the application folder,
# nor leave a launcher file naming another copy.
# Usage: endings.sh PATH/TO/quipstack
set -uo pipefail

program=${1:?usage: endings.sh PATH/TO/quipstack}
source "$(dirname "$0")/lib.sh"
e2e_start_display

app="$work/app"
mkdir -p "$app/Gabarit/Cobol/Batch" "$app/Gabarit/Autre/Shell"
printf 'DISPLAY\r\n' >"$app/Gabarit/Cobol/Batch/F010-Trace.txt"
cp "$program" "$app/quipstack"
export XDG_CONFIG_HOME="$work/config"
prefs="$XDG_CONFIG_HOME/Velmo Quipstack.pref"
launcher="$XDG_CONFIG_HOME/Velmo Quipstack Lanceur.pref"
# What the program writes back when it closes on these choices: the unknown entry is gone.
remembered=$'==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>*> <==\n'
seed_preferences() {
    mkdir -p "$XDG_CONFIG_HOME"
    printf '%s==(Inconnu)==>x<==\n' "$remembered" >"$prefs"
}

# Starts the program at $1 and waits for its window; sets program_pid. A script starts background programs
# with SIGINT and SIGQUIT ignored; a terminal's foreground program has them at their defaults, as here.
start_and_wait() {
    env --default-signal=INT,QUIT "$1" >>"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    timeout 10 xdotool search --sync --onlyvisible --pid "$program_pid" --name '^Quipstack' >/dev/null ||
        { echo "the window never appeared"; cat "$work/program.log"; return 1; }
    sleep 0.5
}

# Waits up to 10 s for the program to end; sets status to its exit status, or "running".
wait_end() {
    status=running
    for _ in $(seq 100); do
        kill -0 "$program_pid" 2>/dev/null || { wait "$program_pid"; status=$?; return; }
        sleep 0.1
    done
}

for signal in TERM HUP INT QUIT; do
    seed_preferences
    start_and_wait "$app/quipstack" || exit 1
    kill -s "$signal" "$program_pid"
    wait_end
    if [ "$status" = 0 ]; then pass "SIG$signal ends the program normally"; else
        fail "SIG$signal: exit status $status"; kill -9 "$program_pid" 2>/dev/null
    fi
    if [ "$(cat "$prefs"; echo .)" = "$remembered." ]; then pass "SIG$signal writes the preferences"; else
        fail "SIG$signal: the preferences hold $(od -c "$prefs" | head -n 3)"
    fi
done

# The clipboard viewer open as well: every window closes, the program still ends.
seed_preferences
start_and_wait "$app/quipstack" || exit 1
window=$(xdotool search --onlyvisible --pid "$program_pid" --name '^Quipstack' | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key alt+f
sleep 0.3
# "Edition" beside "Fichier"; "Afficher le Presse-papier..." is its last command.
xdotool key --delay 150 Right Up Return
sleep 0.7
windows=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '.' 2>/dev/null | wc -l)
[ "$windows" -ge 2 ] || fail "the clipboard viewer did not open ($windows windows)"
kill -s TERM "$program_pid"
wait_end
if [ "$status" = 0 ] && [ "$(cat "$prefs"; echo .)" = "$remembered." ]; then
    pass "SIGTERM with $windows windows open closes them all and writes the preferences"
else
    fail "SIGTERM with $windows windows open: status $status"; kill -9 "$program_pid" 2>/dev/null
fi

# The companion gets the user's own environment: QT_QPA_PLATFORM, which the program sets for itself when the
# user has not, is not handed on.
cat >"$app/Quipstack Param.app" <<MARK
#!/bin/sh
env >"$work/companion-env"
MARK
chmod +x "$app/Quipstack Param.app"
seed_preferences
platform_before=$QT_QPA_PLATFORM
unset QT_QPA_PLATFORM
start_and_wait "$app/quipstack" || exit 1
export QT_QPA_PLATFORM=$platform_before
window=$(xdotool search --onlyvisible --pid "$program_pid" --name '^Quipstack' | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key alt+f
sleep 0.4
xdotool key Return # "Paramètres", the first command of "Fichier"
for _ in $(seq 50); do [ -s "$work/companion-env" ] && break; sleep 0.1; done
if [ ! -s "$work/companion-env" ]; then fail "Paramètres did not start the companion"
elif grep -q '^QT_QPA_PLATFORM=' "$work/companion-env"; then
    fail "the companion got $(grep '^QT_QPA_PLATFORM=' "$work/companion-env")"
else pass "the companion gets no QT_QPA_PLATFORM the user did not set"; fi
kill -s TERM "$program_pid"
wait_end
rm -f "$app/Quipstack Param.app"

# An application folder whose name is not UTF-8: no library, no launcher file, nothing in the current folder.
bad="$work/bin$(printf '\377')"
mkdir -p "$bad" "$work/current/Quipstack Param.app"
cp "$program" "$bad/quipstack"
# A launcher file left by a copy that could be named: it would send the companion to that copy's library.
printf '%s' "$app" >"$launcher"
seed_preferences
(cd "$work/current" && start_and_wait "$bad/quipstack" && kill -s TERM "$program_pid" && wait_end)
if [ ! -e "$work/current/Gabarit" ]; then pass "nothing is created in the current folder"; else
    fail "the current folder got a library: $(ls "$work/current")"
fi
if [ ! -e "$launcher" ]; then pass "no launcher file names another folder (a stale one is removed)"; else
    fail "the launcher file names $(cat "$launcher")"
fi

# The X server goes away under the program.
seed_preferences
start_and_wait "$app/quipstack" || exit 1
kill "${pids[0]}" # Xvfb
wait_end
if [ "$status" != running ]; then pass "the program ends when the X server goes (status $status)"; else
    fail "the program still runs without its X server"; kill -9 "$program_pid" 2>/dev/null
fi
if [ "$(cat "$prefs"; echo .)" = "$remembered." ]; then pass "losing the X server writes the preferences"; else
    fail "losing the X server: the preferences hold $(od -c "$prefs" | head -n 3)"
fi

e2e_finish
