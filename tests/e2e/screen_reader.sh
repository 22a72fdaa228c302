#!/usr/bin/env bash
# The installed window as a screen reader gets it: a session bus and the accessibility bus beside a private
# X server under openbox, and tests/e2e/screen_reader.py reading the window over AT-SPI from outside while
# real keys move in it (popups by name with their chosen item, dimmed rows heard as disabled and refused ones
# with their reason, separators as "séparateur", the column-72 notice said as it changes, Tab's order).
# Usage: screen_reader.sh BUILD_FOLDER
set -uo pipefail

build=${1:?usage: screen_reader.sh BUILD_FOLDER}
source "$(dirname "$0")/lib.sh"
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "missing at-spi2-core: scripts/setup-debian.sh installs it"; exit 1; }
command -v dbus-daemon >/dev/null || { echo "missing dbus-daemon: scripts/setup-debian.sh installs it"; exit 1; }
# Debian's own Python, where python3-gi and gir1.2-atspi-2.0 put their modules (whatever python3 is first on PATH).
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    { echo "missing python3-gi or gir1.2-atspi-2.0: scripts/setup-debian.sh installs them"; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
app="$prefix/lib/quipstack"
# A language of its own: a short template, one line past column 72, two, a separator, a refused name.
rm -rf "$app/Gabarit"
batch="$app/Gabarit/Cobol/Batch"
mkdir -p "$batch" "$app/Gabarit/Scripts/Shell"
long=$(printf 'X%.0s' $(seq 70))
printf '       DISPLAY.\r\n' >"$batch/F010-Court.txt"
printf '       %s\r\n' "$long" >"$batch/F020-Long.txt"
printf '       %s\r\n' "$long" "$long" >"$batch/F030-Longs.txt"
: >"$batch/F040--------.txt"
printf 'x' >"$batch/F050-Notes.doc"
printf 'echo\n' >"$app/Gabarit/Scripts/Shell/F010-Echo.txt"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
printf '==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n' >"$XDG_CONFIG_HOME/Velmo Quipstack.pref"

e2e_start_display openbox

# A session bus of the road's own, and the accessibility bus on it (its registry comes with it).
exec {busfd}<> <(:)
dbus-daemon --session --fork --print-address="$busfd" --print-pid=1 >"$work/bus.pid" 2>>"$work/bus.log" ||
    { echo "the session bus did not start"; cat "$work/bus.log"; exit 1; }
pids+=("$(cat "$work/bus.pid")")
read -r -t 10 DBUS_SESSION_BUS_ADDRESS <&"$busfd" || { echo "the session bus gave no address"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS
"$launcher" --launch-immediately >>"$work/bus.log" 2>&1 &
pids+=($!)
# Until it owns its name, the program's question for the bus would start a second one.
bus_is_up() {
    [[ "$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null)" == *"boolean true"* ]]
}
for _ in $(seq 100); do bus_is_up && break; sleep 0.1; done
bus_is_up || { echo "the accessibility bus did not start"; cat "$work/bus.log"; exit 1; }

# Qt speaks to the accessibility bus when a reader says it listens; no reader runs here, so it is told to.
(cd "$work" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$prefix/bin/quipstack" >"$work/program.log" 2>&1) &
program_pid=$!
pids+=("$program_pid")
window=$(e2e_find_window "$program_pid" '^Quipstack')
[ -n "$window" ] || { echo "the window never appeared"; cat "$work/program.log"; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

while IFS=$'\t' read -r verdict what; do
    case "$verdict" in
        pass) pass "$what" ;;
        fail) fail "$what" ;;
        *) echo "$verdict${what:+ $what}" ;;
    esac
done < <(timeout 40 /usr/bin/python3 "$(dirname "$0")/screen_reader.py" "$program_pid" 2>"$work/reader.log")
[ "$((passed + failed))" -gt 0 ] || { fail "the reader said nothing"; cat "$work/reader.log"; }
[ "$failed" -eq 0 ] || { echo "the reader's errors:"; cat "$work/reader.log"; }
e2e_finish
