#!/usr/bin/env bash
# The library editor with real keys under a window manager: after Ctrl+D the copy is the template typed
# into and saved (the original keeps its bytes); keys leave the text for the tree and back; reorder keys
# in the text do not rename files; Alt+letter never types its letter; Tab in a COBOL template goes to the
# next COBOL tab stop with spaces; "Prendre la leur" is undone by Ctrl+Z.
# Usage: editor_keys.sh QUIPSTACK_PARAM
set -uo pipefail

param=${1:?usage: editor_keys.sh QUIPSTACK_PARAM}
source "$(dirname "$0")/lib.sh"

library="$work/Gabarit"
batch="$library/Cobol/Batch"
mkdir -p "$batch" "$library/Scripts/Shell"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
printf '       READ F.\r\n' >"$batch/F010-Lecture.txt"
printf '       WRITE R.\r\n' >"$batch/F020-Ecriture.txt"
printf '       STOP RUN.\r\n' >"$batch/F040-Fin.txt"
printf 'echo a\n' >"$library/Scripts/Shell/F010-Boucle.txt"
bytes() { od -An -tx1 "$1" | tr -d ' \n'; }
listing() { (cd "$batch" && ls -A | grep -v '^\.~lock' | tr '\n' '|'); }

e2e_start_display openbox
start_editor() {
    (cd "$work" && exec "$param" --library "$library" "$@" >>"$work/editor.log" 2>&1) &
    pids+=($!)
    editor=$(timeout 15 xdotool search --sync --onlyvisible --name '^Quipstack Param' | head -n 1)
    [ -n "$editor" ] || { echo "the editor never appeared"; cat "$work/editor.log"; exit 1; }
    xdotool windowactivate --sync "$editor" 2>/dev/null || xdotool windowfocus --sync "$editor"
    sleep 1
}
start_editor Cobol/Batch/Ecriture
title() { wm_title "$editor"; }

# Ctrl+D, then typing and Ctrl+S: the copy changes, the original keeps its bytes.
original=$(bytes "$batch/F020-Ecriture.txt")
xdotool key ctrl+d
sleep 0.8
case "$(title)" in *"Ecriture (copie)"*) pass "after Ctrl+D the title names the copy" ;;
*) fail "after Ctrl+D the title is '$(title)'" ;; esac
xdotool key ctrl+Home
xdotool type --delay 40 'ZZ'
xdotool key ctrl+s
sleep 0.6
copy="$batch/F030-Ecriture (copie).txt"
if [ "$(bytes "$batch/F020-Ecriture.txt")" = "$original" ] &&
    [ "$(bytes "$copy" 2>/dev/null)" = "$(hex 'ZZ       WRITE R.\r\n')" ]; then
    pass "after Ctrl+D typing and Ctrl+S change the copy, the original keeps its bytes"
else
    fail "original $(od -c "$batch/F020-Ecriture.txt" | head -n 1); copy $(od -c "$copy" 2>&1 | head -n 1); $(listing)"
fi

# Edited here, changed there: "Prendre la leur" (Alt+P) shows their text; Ctrl+Z brings the user's back and
# Ctrl+S writes it.
xdotool key ctrl+End
xdotool type --delay 40 'W'
printf 'THEIRS\r\n' >"$copy"
sleep 2.5
xdotool key alt+p
sleep 0.5
if [ "$(bytes "$copy")" = "$(hex 'THEIRS\r\n')" ]; then
    pass "Prendre la leur (Alt+P) leaves their file as it is"
else
    fail "after Prendre la leur the copy holds $(od -c "$copy" | head -n 2)"
fi
xdotool key ctrl+z
sleep 0.3
xdotool key ctrl+s
sleep 0.6
if [ "$(bytes "$copy")" = "$(hex 'ZZ       WRITE R.\r\nW')" ]; then
    pass "after Prendre la leur, Ctrl+Z brings the user's text back and Ctrl+S saves it"
else
    fail "after Prendre la leur, Ctrl+Z and Ctrl+S the copy holds $(od -c "$copy" | head -n 2)"
fi

# Keys in a COBOL template's text: Tab goes to column 8 then 12 with spaces; Alt+E opens Edition and
# types nothing; Alt+Up and Alt+Down rename no file; Ctrl++ types nothing.
xdotool key ctrl+s
"$param" --library "$library" Cobol/Batch/Lecture >>"$work/editor.log" 2>&1
sleep 1
xdotool windowactivate --sync "$editor" 2>/dev/null
before=$(listing)
xdotool key ctrl+Home Tab Tab
xdotool type --delay 40 'X'
xdotool key alt+e
sleep 0.4
xdotool key Escape Escape # the menu, then the menu bar
sleep 0.2
xdotool key alt+x alt+Up alt+Down ctrl+plus ctrl+minus ctrl+0
sleep 0.3
xdotool key ctrl+s
sleep 0.6
if [ "$(bytes "$batch/F010-Lecture.txt")" = "$(hex '           X       READ F.\r\n')" ]; then
    pass "Tab goes to the COBOL tab stops with spaces; Alt+letter and Ctrl++ type nothing"
else
    fail "after Tab Tab X and the keys the template holds $(od -c "$batch/F010-Lecture.txt" | head -n 2)"
fi
if [ "$(listing)" = "$before" ]; then pass "Alt+Up and Alt+Down in the text rename no file"; else
    fail "the keys in the text renamed: $before -> $(listing)"
fi

# Ctrl+Tab leaves the text for the preview, F6 goes on to the tree: a letter typed there goes in no
# template, and Alt+Down reorders.
held=$(bytes "$batch/F010-Lecture.txt")
xdotool key ctrl+Tab F6
sleep 0.3
xdotool type --delay 40 'q'
xdotool key ctrl+s
sleep 0.5
if [ "$(bytes "$batch/F010-Lecture.txt")" = "$held" ]; then pass "Ctrl+Tab and F6 take the keys out of the text"; else
    fail "after Ctrl+Tab F6 q the template holds $(od -c "$batch/F010-Lecture.txt" | head -n 2)"
fi
xdotool key alt+Down
sleep 0.8
if [ ! -e "$batch/F010-Lecture.txt" ]; then pass "in the tree Alt+Down reorders"; else
    fail "after Alt+Down in the tree the folder holds $(listing)"
fi

e2e_finish
