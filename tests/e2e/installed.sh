#!/usr/bin/env bash
# The installed program, as a user starts it: installs the build into a temporary prefix, starts the
# command bin/quipstack (a link) once in a real X server, copies a template of the laid library and
# reads the clipboard from another program; the launcher file and the companion dropped in the
# application folder show that the program knows its folder through the link.
# Usage: installed.sh BUILD_FOLDER
set -uo pipefail

build=${1:?usage: installed.sh BUILD_FOLDER}
source "$(dirname "$0")/lib.sh"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
app="$prefix/lib/quipstack"

# A companion that leaves a mark when started, in place of the installed editor (a link to it).
rm -f "$app/Quipstack Param.app"
cat >"$app/Quipstack Param.app" <<MARK
#!/bin/sh
pwd >"$work/companion-started"
MARK
chmod +x "$app/Quipstack Param.app"

# The remembered choice opens Cobol / Batch; its first template is the skeleton of a program.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"
printf '==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>)<==\n' \
    >"$XDG_CONFIG_HOME/Velmo Quipstack.pref"
first=$(ls "$app/Gabarit/Cobol/Batch" | head -n 1)
# The user adds a template of their own, saved in UTF-8 by a Linux editor; its key lists it first.
printf "DISPLAY 'Cr\xc3\xa9\xc3\xa9 \xe2\x82\xac' <Recup />\n* <User>\n" >"$app/Gabarit/Cobol/Batch/F000-Essai.txt"

e2e_start_display
(cd "$work" && exec "$prefix/bin/quipstack" >"$work/program.log" 2>&1) &
pids+=($!)
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Quipstack' | head -n 1)
[ -n "$window" ] || { echo "the installed program never showed its window"; cat "$work/program.log"; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 1

launcher=$(cat "$XDG_CONFIG_HOME/Velmo Quipstack Lanceur.pref" 2>/dev/null)
# Written in the shell's quoting; the prefix holds nothing that needs more than the single quotes.
if [ "$launcher" = "'$app'" ]; then pass "the launcher file names the application folder, not bin/"; else
    fail "the launcher file names $launcher, expected '$app'"
fi

# Row 0, the user's template, through the keyboard: the list takes the focus, Down Up selects it, Return
# copies; Ctrl+Return copies again merging what another program put on the clipboard.
eval "$(xdotool getwindowgeometry --shell "$window")"
top=$((Y + HEIGHT - 473))
xdotool mousemove --sync $((X + 120)) $((top + 400)) click 1
sleep 0.2
xdotool key --delay 60 Down Up
sleep 0.3
xdotool key Return
sleep 0.4
expect_clipboard "Return copies the user's UTF-8 template" "DISPLAY 'Cr\xc3\xa9\xc3\xa9 \xe2\x82\xac' \r* U19xxx\r"
printf 'WS-ZONE' | xclip -selection clipboard -i
sleep 0.2
xdotool key ctrl+Return
sleep 0.4
expect_clipboard "Ctrl+Return merges the former clipboard text" \
    "DISPLAY 'Cr\xc3\xa9\xc3\xa9 \xe2\x82\xac' WS-ZONE\r* U19xxx\r"

# Row 1, the first sample template.
xdotool key Down
sleep 0.3
xdotool key Return
sleep 0.4
# What the program makes of it: the sample library is code page 1252 with CR LF breaks; line breaks
# become CR, <User> is filled and <Recup /> removed in a plain copy.
want=$(iconv -f CP1252 -t UTF-8 "$app/Gabarit/Cobol/Batch/$first" | sed -e 's/\r$//' -e 's/<user>/U19xxx/Ig' \
    -e 's#<recup />##Ig' | tr '\n' '\r' | od -An -tx1 | tr -d ' \n')
got=$(clipboard_hex)
if [ -n "$want" ] && [ "$got" = "$want" ]; then pass "Return copies '$first' from the laid library"; else
    fail "the clipboard held $(xclip -o -selection clipboard 2>/dev/null | head -c 80 | od -c | head -n 2)"
fi

# Fichier > Paramètres starts the companion found beside the program.
xdotool key alt+f
sleep 0.4
xdotool key Return
for _ in $(seq 30); do [ -e "$work/companion-started" ] && break; sleep 0.1; done
if [ -e "$work/companion-started" ]; then pass "Paramètres starts the companion of the application folder"; else
    fail "Paramètres did not start the companion"
fi

e2e_finish
