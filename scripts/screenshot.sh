#!/usr/bin/env bash
# Regenerates docs/screenshot.png: the main window on the sample library, in a virtual X server with a window
# manager (openbox), at its first start (so with this platform's own line ending).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
command -v import >/dev/null || { apt-get update -qq && apt-get install -y -qq --no-install-recommends imagemagick; }
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUIPSTACK_TESTS=OFF >/dev/null
cmake --build build -j2 --target quipstack

work=$(mktemp -d)
trap 'kill $program 2>/dev/null; sleep 0.3; kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
program=""
cp build/quipstack "$work/" && cp -R samples/Gabarit "$work/Gabarit"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"
printf '==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>)<==\n' >"$XDG_CONFIG_HOME/Velmo Quipstack.pref"

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
read -r -t 10 number <&"$displayfd"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
openbox >/dev/null 2>&1 &
sleep 1
"$work/quipstack" &
program=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Quipstack' | head -n 1)
sleep 0.5
# Places inside the window (the window manager's frame apart): the list's empty part, then the third
# indentation button.
xdotool mousemove --window "$window" 100 419 click 1 && sleep 0.2
xdotool key Down Down Down Down && sleep 0.3 # "PERFORM VARYING"
xdotool mousemove --window "$window" 149 460 click 1 && sleep 0.5 # indentation 6
mkdir -p docs
import -window "$window" docs/screenshot.png
echo "docs/screenshot.png written"
