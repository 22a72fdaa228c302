#!/usr/bin/env bash
# Regenerates docs/screenshot.png: the main window on the sample library, in a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
command -v import >/dev/null || { apt-get update -qq && apt-get install -y -qq --no-install-recommends imagemagick; }
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUIPSTACK_TESTS=OFF >/dev/null
cmake --build build -j2

work=$(mktemp -d)
trap 'kill $program 2>/dev/null; sleep 0.3; kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
program=""
cp build/quipstack "$work/" && cp -R samples/Gabarit "$work/Gabarit"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"
printf '==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>)<==\n' >"$XDG_CONFIG_HOME/Velmo Quipstack.pref"

Xvfb :97 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
export DISPLAY=:97 QT_QPA_PLATFORM=xcb
"$work/quipstack" &
program=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Quipstack' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
top=$((Y + HEIGHT - 473))
sleep 0.5
xdotool mousemove $((X + 100)) $((top + 400)) click 1 && sleep 0.2
xdotool key Down Down Down Down && sleep 0.3 # "PERFORM VARYING"
xdotool mousemove $((X + 139 + 10)) $((top + 441)) click 1 && sleep 0.3 # indentation 6
mkdir -p docs
import -window "$window" docs/screenshot.png
echo "docs/screenshot.png written"
