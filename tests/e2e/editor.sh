#!/usr/bin/env bash
# The library editor as a user meets it, installed: "Paramètres" in the window starts "Quipstack Param",
# chosen again it brings the same editor to the front; a template opened from the command line is edited
# with real keys and saved with Ctrl+S, and the window copies the saved text next, without a restart; an
# outside change of an unedited template is read again; a save over a file changed on disk writes nothing;
# the edited template's lock, taken away by SIGTERM; a colleague's lock that names a FIFO as an image is
# shown as text; in a library kept in git, a save is one commit.
# Ctrl+Z in the text never reaches the library; in the tree it undoes the last change.
# Usage: editor.sh BUILD_FOLDER
set -uo pipefail

build=${1:?usage: editor.sh BUILD_FOLDER}
source "$(dirname "$0")/lib.sh"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
app="$prefix/lib/quipstack"
batch="$app/Gabarit/Cobol/Batch"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
printf '==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>)<==\n' \
    >"$XDG_CONFIG_HOME/Velmo Quipstack.pref"
printf 'DISPLAY "A".\r\n' >"$batch/F000-Essai.txt"

if [ -L "$app/Quipstack Param.app" ] && [ -x "$app/Quipstack Param.app" ]; then
    pass "the install lays \"Quipstack Param.app\" beside the program"
else
    fail "no \"Quipstack Param.app\" in $app"
fi

e2e_start_display openbox
(cd "$work" && exec "$prefix/bin/quipstack" >"$work/program.log" 2>&1) &
pids+=($!)
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Quipstack [0-9]' | head -n 1)
[ -n "$window" ] || { echo "the window never appeared"; cat "$work/program.log"; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 1

parametres() {
    xdotool windowactivate --sync "$window" 2>/dev/null
    sleep 0.3
    xdotool key alt+f
    sleep 0.4
    xdotool key Return
}
editor_windows() { xdotool search --onlyvisible --name '^Quipstack Param' 2>/dev/null; }

parametres
editor=""
for _ in $(seq 100); do editor=$(editor_windows | head -n 1); [ -n "$editor" ] && break; sleep 0.1; done
if [ -n "$editor" ]; then pass "Paramètres starts the library editor"; else
    fail "Paramètres showed no editor"; cat "$work/program.log"; e2e_finish; exit
fi
editor_pid=$(xdotool getwindowpid "$editor")
pids+=("$editor_pid")
# Its own icon, in several sizes, for the window manager (openbox would put its own 48 x 48 one).
icon=$(xprop -id "$editor" _NET_WM_ICON | head -n 1)
if [[ "$icon" == *"Icon (16 x 16)"* ]]; then pass "the editor's window carries its own icon"; else
    fail "the editor's window icon: ${icon:0:80}"
fi

parametres
sleep 2
count=$(editor_windows | wc -l)
active=$(xdotool getactivewindow 2>/dev/null)
if [ "$count" -eq 1 ] && [ "$active" = "$editor" ] && kill -0 "$editor_pid"; then
    pass "Paramètres again brings the same editor to the front"
else
    fail "Paramètres again: $count editor windows, active $active (editor $editor)"
fi

# A later start with a place opens that template in the running editor, the focus in its text.
"$prefix/bin/quipstack-param" Cobol/Batch/Essai >>"$work/editor.log" 2>&1
sleep 1
title=$(xdotool getwindowname "$editor")
case "$title" in *Essai*) pass "a start with CATEGORY/LANGUAGE/OBJECT opens it in the running editor" ;;
*) fail "the editor's title is '$title'" ;; esac

xdotool windowactivate --sync "$editor" 2>/dev/null
sleep 0.3
xdotool key ctrl+Home
xdotool type --delay 40 'ZZ '
xdotool key ctrl+s
sleep 0.5
if [ "$(od -An -tx1 "$batch/F000-Essai.txt" | tr -d ' \n')" = "$(hex 'ZZ DISPLAY "A".\r\n')" ]; then
    pass "Ctrl+S saves the edit in the template's own form"
else
    fail "the file holds $(od -c "$batch/F000-Essai.txt" | head -n 2)"
fi

# The window, not restarted, copies the saved text: its list follows the library, row 0 is the template.
# A first start copies with the platform's own line ending, LF here.
eval "$(xdotool getwindowgeometry --shell "$window")"
top=$((Y + HEIGHT - 473))
xdotool windowactivate --sync "$window" 2>/dev/null
sleep 1.2
xdotool mousemove --sync $((X + 120)) $((top + 400)) click 1
sleep 0.2
xdotool key --delay 60 Down Up
sleep 0.3
xdotool key Return
sleep 0.4
expect_clipboard "the window copies what the editor saved, without a restart" 'ZZ DISPLAY "A".\n'

# An outside change of the unedited template is read again at once: the next edit builds on it.
printf 'MOVE B.\r\n' >"$batch/F000-Essai.txt"
sleep 1.5
xdotool windowactivate --sync "$editor" 2>/dev/null
sleep 0.3
xdotool key ctrl+Home
xdotool type --delay 40 'Q'
xdotool key ctrl+s
sleep 0.5
if [ "$(cat "$batch/F000-Essai.txt")" = "$(printf 'QMOVE B.\r\n')" ]; then
    pass "an outside change of an unedited template is read again"
else
    fail "after the outside change the file holds $(od -c "$batch/F000-Essai.txt" | head -n 2)"
fi

# Edited here and changed there: the save writes nothing (the bar offers the choice).
xdotool type --delay 40 'W'
printf 'THEIRS\r\n' >"$batch/F000-Essai.txt"
xdotool key ctrl+s
sleep 0.5
if [ "$(cat "$batch/F000-Essai.txt")" = "$(printf 'THEIRS\r\n')" ]; then
    pass "a save over a file changed on disk leaves it as the other program wrote it"
else
    fail "the conflicting save wrote $(od -c "$batch/F000-Essai.txt" | head -n 2)"
fi

# A shared folder without git: the template being edited has a lock file beside it, hidden from the window;
# SIGTERM closes the editor as Quitter does and takes the lock with it.
lock="$batch/.~lock.F000-Essai.txt#"
if [ -f "$lock" ] && [ "$(sed -n 3p "$lock")" = "$editor_pid" ]; then
    pass "the template being edited has a lock beside it naming the editor's process"
else
    fail "no lock for the edited template: $(ls -a "$batch" | tr '\n' ' ')"
fi
xdotool windowactivate --sync "$editor" 2>/dev/null
sleep 0.3
xdotool key ctrl+z # the unsaved W goes: nothing to ask at closing
sleep 0.3
kill -TERM "$editor_pid"
for _ in $(seq 50); do kill -0 "$editor_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$editor_pid" 2>/dev/null; then
    fail "the editor still runs after SIGTERM"
elif [ -e "$lock" ]; then
    fail "SIGTERM left the lock behind"
else
    pass "SIGTERM ends the editor and removes its lock"
fi

# A colleague's lock names "<img src=FIFO>": shown as written, the FIFO never opened (as rich text the bar would
# wait on it forever and ignore SIGTERM).
mkfifo "$work/piege"
printf 'DISPLAY "P".\r\n' >"$batch/F001-Piege.txt"
printf '<img src="%s">\nailleurs\n4242\n%s\n' "$work/piege" "$(date -u +%Y-%m-%dT%H:%M:%SZ)" \
    >"$batch/.~lock.F001-Piege.txt#"
(timeout 8 sh -c "echo x >'$work/piege'"; echo $? >"$work/piege.status") &
"$prefix/bin/quipstack-param" Cobol/Batch/Piege >>"$work/editor.log" 2>&1 &
trap_pid=$!
pids+=("$trap_pid")
editor=""
for _ in $(seq 100); do editor=$(editor_windows | head -n 1); [ -n "$editor" ] && break; sleep 0.1; done
for _ in $(seq 100); do [ -f "$work/piege.status" ] && break; sleep 0.1; done
if [ -n "$editor" ] && [ "$(cat "$work/piege.status" 2>/dev/null)" = 124 ]; then
    pass "a lock naming an image of a FIFO is shown as text: the FIFO is never opened"
else
    fail "editor window '$editor', the FIFO's writer ended with '$(cat "$work/piege.status" 2>/dev/null)'"
fi
kill -TERM "$trap_pid"
for _ in $(seq 50); do kill -0 "$trap_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$trap_pid" 2>/dev/null; then fail "the editor ignores SIGTERM"; else pass "SIGTERM ends it"; fi
rm -f "$batch/.~lock.F001-Piege.txt#" "$batch/F001-Piege.txt" "$work/piege"

# The same library kept in git: a save with Ctrl+S is one commit of that template, in the user's name, and
# the work tree holds nothing uncommitted afterwards.
export GIT_CONFIG_NOSYSTEM=1 HOME="$work/home"
unset GIT_AUTHOR_NAME GIT_AUTHOR_EMAIL GIT_COMMITTER_NAME GIT_COMMITTER_EMAIL GIT_DIR GIT_WORK_TREE EMAIL
mkdir -p "$HOME"
library="$app/Gabarit"
git -C "$library" init -q && git -C "$library" config user.name "Alice Martin" &&
    git -C "$library" config user.email alice@example.org && git -C "$library" add -A &&
    git -C "$library" commit -qm "Bibliothèque" || fail "git init of the library"
"$prefix/bin/quipstack-param" Cobol/Batch/Essai >>"$work/editor.log" 2>&1 &
pids+=($!)
editor=""
for _ in $(seq 100); do editor=$(editor_windows | head -n 1); [ -n "$editor" ] && break; sleep 0.1; done
xdotool windowactivate --sync "$editor" 2>/dev/null
sleep 0.5
xdotool key ctrl+Home
xdotool type --delay 40 'G'
xdotool key ctrl+s
sleep 1
last=$(git -C "$library" log -1 --format='%an|%s' --name-only | tr '\n' '|')
if [ "$last" = "Alice Martin|Modifie Cobol/Batch/Essai||Cobol/Batch/F000-Essai.txt|" ] &&
    [ -z "$(git -C "$library" status --porcelain)" ] &&
    [ "$(git -C "$library" show HEAD:Cobol/Batch/F000-Essai.txt)" = "$(printf 'GTHEIRS\r\n')" ]; then
    pass "a save in a library kept in git is one commit of that template, in the user's name"
else
    fail "after the save git holds '$last', status '$(git -C "$library" status --porcelain | tr '\n' ' ')'"
fi

# Ctrl+Z in the text undoes typing only: with no typing left, it leaves the library alone (the save, then a
# rename made with F2, stay on disk and in the history); from the tree, Ctrl+Z undoes the rename.
state() {
    local f
    for f in "$batch"/* "$batch"/.[!.]*; do
        [ -e "$f" ] && printf '%s=%s\n' "${f##*/}" "$(od -An -tx1 "$f" | tr -d ' \n')"
    done
    git -C "$library" rev-list --count HEAD
}
saved=$(state)
xdotool key ctrl+z
sleep 0.3
xdotool key ctrl+z
sleep 0.5
if [ "$(state)" = "$saved" ]; then
    pass "Ctrl+Z in the text after a save changes no file"
else
    fail "Ctrl+Z in the text after a save: $(diff <(echo "$saved") <(state) | tr '\n' ' ')"
fi
xdotool key F2
sleep 0.8
xdotool key ctrl+a
xdotool type --delay 40 'Essai2'
xdotool key Return
sleep 0.8
renamed=$(state)
if [ -f "$batch/F000-Essai2.txt" ] && [ ! -e "$batch/F000-Essai.txt" ]; then
    pass "F2 renames the template"
else
    fail "after F2 the folder holds $(ls -A "$batch" | tr '\n' ' ')"
fi
xdotool windowactivate --sync "$editor" 2>/dev/null
xdotool key ctrl+z
sleep 0.3
xdotool key ctrl+z
sleep 0.5
if [ "$(state)" = "$renamed" ]; then
    pass "Ctrl+Z in the text after a rename changes no file"
else
    fail "Ctrl+Z in the text after a rename: $(diff <(echo "$renamed") <(state) | tr '\n' ' ')"
fi
eval "$(xdotool getwindowgeometry --shell "$editor")"
xdotool mousemove --sync $((X + 100)) $((Y + HEIGHT - 80)) click 1
sleep 0.3
xdotool key ctrl+z
sleep 0.8
last=$(git -C "$library" log -1 --format='%s')
if [ -f "$batch/F000-Essai.txt" ] && [ ! -e "$batch/F000-Essai2.txt" ] &&
    [ "$last" = "Annule « Renomme Cobol/Batch/Essai en Cobol/Batch/Essai2 »" ]; then
    pass "Ctrl+Z in the tree undoes the rename, recorded in the history"
else
    fail "Ctrl+Z in the tree: the folder holds $(ls -A "$batch" | tr '\n' ' '), last commit '$last'"
fi

e2e_finish
