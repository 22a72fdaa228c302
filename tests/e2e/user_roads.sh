#!/usr/bin/env bash
# End-to-end roads of a user, in a real X server: the built program, unchanged, driven from outside with
# xdotool, its clipboard read by another program with xclip.
# Usage: user_roads.sh PATH/TO/quipstack
set -uo pipefail

program=${1:?usage: user_roads.sh PATH/TO/quipstack}
source "$(dirname "$0")/lib.sh"
e2e_start_display

# ---- the program beside a fixture library, with a fresh config folder
app="$work/Mes outils \$(x)"
mkdir -p "$app/Gabarit/Cobol/Batch" "$app/Gabarit/Cobol/Fichiers"
cp "$program" "$app/quipstack"
# Windows-1252 with CR LF: "DISPLAY '€ ’' <Recup />" then "* <User>"
printf "DISPLAY '\x80 \x92' <Recup />\r\n* <User>\r\n" >"$app/Gabarit/Cobol/Batch/F010-Trace.txt"
printf 'BATCH\r\n' >"$app/Gabarit/Cobol/Batch/F020-Autre.txt"
printf 'FICHIERS\r\n' >"$app/Gabarit/Cobol/Fichiers/F010-Premier.txt"
export XDG_CONFIG_HOME="$work/config"

# Clicks at a point of the content area, as laid out at design size.
click_at() { xdotool mousemove --sync $((X + $1)) $((content_top + $2)) click 1; sleep 0.2; }

# Focus the object list and select its first row with the arrow keys, then press Return.
select_first_object_and_return() {
    click_at 120 400 # the list's empty area
    xdotool key --delay 60 Down Up
    sleep 0.2
    xdotool key Return
    sleep 0.3
}

# A first start shows the first language by name: Batch, before Fichiers.
start_program

# Road 1: arrow keys in the list, Return, the platform's LF line endings at a first start, <User> filled,
# cp1252 arriving as UTF-8.
select_first_object_and_return
expect_clipboard "Return copies the template with LF endings at a first start" "DISPLAY '\xe2\x82\xac \xe2\x80\x99' \n* U19xxx\n"

# Road 2: the user picks languages in their popup, LF and CR+LF endings.
click_at 120 62 # BtLangage opens its list
xdotool key --delay 80 Down Return # Fichiers
sleep 0.3
click_at 120 62
xdotool key --delay 80 Up Return # back to Batch
sleep 0.3
click_at 504 441 # LF
select_first_object_and_return
expect_clipboard "LF chosen: one LF a line" "DISPLAY '\xe2\x82\xac \xe2\x80\x99' \n* U19xxx\n"
click_at 440 441 # CR+LF
select_first_object_and_return
expect_clipboard "CR+LF chosen" "DISPLAY '\xe2\x82\xac \xe2\x80\x99' \r\n* U19xxx\r\n"

# Road 3: another program puts text on the clipboard; the pointer moves with Alt held; the copy merges.
printf 'WS-ZONE\nWS-I' | xclip -selection clipboard -i
sleep 0.2
xdotool keydown alt
xdotool mousemove --sync $((X + 640)) $((content_top + 430))
xdotool mousemove --sync $((X + 650)) $((content_top + 442))
sleep 0.2
xdotool click 1 # on "Copier + pp", Alt still held
sleep 0.3
xdotool keyup alt
expect_clipboard "Alt and a pointer move make the copy merge the former clipboard" \
    "DISPLAY '\xe2\x82\xac \xe2\x80\x99' WS-ZONE\nWS-I\r\n* U19xxx\r\n"

# A move without Alt gives the plain copy back.
xdotool mousemove --sync $((X + 600)) $((content_top + 300))
xdotool mousemove --sync $((X + 650)) $((content_top + 442))
xdotool click 1
sleep 0.3
expect_clipboard "without Alt the copy removes the placeholder" "DISPLAY '\xe2\x82\xac \xe2\x80\x99' \r\n* U19xxx\r\n"

# Road 4: Quit by its shortcut writes the preferences and the launcher file.
click_at 320 441 # the prefix field
xdotool key ctrl+a
xdotool type --delay 40 '*>'
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program_pid" 2>/dev/null; then fail "Ctrl+Q did not end the program"; else pass "Ctrl+Q ends the program"; fi

prefs="$XDG_CONFIG_HOME/Velmo Quipstack.pref"
want=$(hex '==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>*><==\n')
if [ "$(od -An -tx1 "$prefs" 2>/dev/null | tr -d ' \n')" = "$want" ]; then pass "preferences written at quit"; else
    fail "preferences file after quit: $(cat "$prefs" 2>&1)"
fi
launcher="$XDG_CONFIG_HOME/Velmo Quipstack Lanceur.pref"
# As a shell path is written: a backslash before each character the shell would read otherwise (here the
# spaces, "$", "(" and ")"), the rest plain, nothing after it.
shell_word=$(printf '%s' "$app" | sed 's/[^A-Za-z0-9_@%+=:,./-]/\\&/g')
if [ "$(cat "$launcher"; echo .)" = "$shell_word." ]; then
    pass "launcher file holds the folder as a shell writes it and nothing after it"
else
    fail "launcher file: $(od -c "$launcher" | head -n 3)"
fi
if (eval "cd -- $(cat "$launcher")" && [ "$(pwd -P)" = "$(cd -- "$app" && pwd -P)" ]); then
    pass "launcher file leads a shell to the folder"
else
    fail "the launcher file did not lead a shell to $app"
fi

# Road 5: the next start comes back to Batch; the prefix characters too.
start_program
click_at 293 441 # the prefix check box
select_first_object_and_return
expect_clipboard "the remembered language, prefix and line ending come back" "*>DISPLAY '\xe2\x82\xac \xe2\x80\x99' \r\n*>* U19xxx\r\n*>"
xdotool key ctrl+q

e2e_finish
