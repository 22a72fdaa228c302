#!/usr/bin/env bash
# The library renamed away and back while the window runs (openbox, xdotool, xclip, xprop): the window says
# it is gone, never makes an empty "Gabarit" in its place (the rename back would land inside it), and shows
# the same template again once it is back.
# Usage: library_away.sh PATH/TO/quipstack
set -uo pipefail

program=${1:?usage: library_away.sh PATH/TO/quipstack}
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox

app="$work/app"
mkdir -p "$app/Gabarit/Cobol/Batch"
cp "$program" "$app/quipstack"
printf 'READ F.\r\n' >"$app/Gabarit/Cobol/Batch/F010-Lecture.txt"
export XDG_CONFIG_HOME="$work/config"

start_program
xdotool mousemove --sync $((X + 120)) $((content_top + 400)) click 1
sleep 0.2
xdotool key --delay 60 Down Up
sleep 0.5
titled() { # the title names the template
    [[ "$(wm_title "$window")" == *" : Lecture"* ]]
}
if titled; then pass "the template is chosen"; else fail "title before: $(wm_title "$window")"; fi

mv "$app/Gabarit" "$app/Gabarit.new"
for _ in $(seq 40); do titled || break; sleep 0.1; done
if titled; then fail "the title still names the template after the library went"; else
    pass "the title names nothing once the library went"
fi
sleep 3 # several of the follower's checks
if [ -e "$app/Gabarit" ]; then fail "an empty Gabarit was created: $(ls -la "$app/Gabarit")"; else
    pass "no Gabarit created while the library is away"
fi
mv "$app/Gabarit.new" "$app/Gabarit"
if [ -e "$app/Gabarit/Gabarit.new" ]; then fail "the library landed inside an empty Gabarit"; else
    pass "the rename back gives the library its place"
fi
for _ in $(seq 50); do titled && break; sleep 0.1; done
if titled; then pass "back: the same template is chosen again"; else fail "title after: $(wm_title "$window")"; fi
printf 'SURPRISE' | xclip -selection clipboard -i
sleep 0.3
xdotool key Return
sleep 0.4
if [ "$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r\n')" = "READ F." ]; then
    pass "back: Return copies the template"
else
    fail "back: the clipboard held '$(xclip -o -selection clipboard 2>/dev/null)'"
fi

xdotool key ctrl+q
e2e_finish
