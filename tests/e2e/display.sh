#!/usr/bin/env bash
# The template display as a user sees it, in a real X server with a window manager: 72 columns and the
# whole ruler in sight at the design size, a double-click and Ctrl+C copying a word, the X11 primary
# selection, and the ruler moving when the text scrolls sideways. What is on screen is read from
# screenshots of the window.
# Usage: display.sh PATH/TO/quipstack
set -uo pipefail

program=${1:?usage: display.sh PATH/TO/quipstack}
source "$(dirname "$0")/lib.sh"
command -v import >/dev/null || { echo "missing ImageMagick's import: scripts/setup-debian.sh installs it"; exit 1; }
e2e_start_display openbox

app="$work/app"
mkdir -p "$app/Gabarit/Cobol/Batch"
cp "$program" "$app/quipstack"
digits=$(for i in $(seq 1 10); do printf '1234567890'; done) # 100 columns
printf '       MOVE WS-TOTAL TO WS-RESULT\r\n%s\r\n' "$digits" >"$app/Gabarit/Cobol/Batch/F010-Long.txt"
export XDG_CONFIG_HOME="$work/config"

"$app/quipstack" >>"$work/program.log" 2>&1 &
pids+=($!)
window=$(timeout 10 xdotool search --sync --name '^Quipstack [0-9]' | head -n 1)
[ -n "$window" ] || { echo "the window never appeared"; cat "$work/program.log"; exit 1; }
sleep 1 # the window manager places the window after it maps
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
# Where the client area stands on the screen (xdotool's geometry counts the frame's offset twice under a
# reparenting window manager; xwininfo gives the absolute corner).
read -r X Y WIDTH HEIGHT < <(xwininfo -id "$window" |
    awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2}
         END {print x, y, w, h}')
menu=$((HEIGHT - 473)) # the menu bar stands above the 722 x 473 content

# Select the one template: a click on the list's first row, under its heading.
xdotool mousemove --sync $((X + 60)) $((Y + menu + 112)) click 1
sleep 0.5

# Reads a screenshot of the window: the guide's column in the display (the first column of pixels, left
# to right, that is the guide's colour on the display's empty rows), where the ink of the ruler and of the
# text ends, and where the vertical scroll bar would begin.
measure() { # name
    import -window "$window" -depth 8 "$work/$1.ppm"
    [ -n "${E2E_KEEP_SHOTS:-}" ] && import -window "$window" "$E2E_KEEP_SHOTS/$1.png"
    python3 -c '
import sys
data = open(sys.argv[2], "rb").read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
pix = parts[4]
menu = int(sys.argv[1])
def rgb(x, y):
    i = 3 * ((y + menu) * w + x)
    return pix[i], pix[i + 1], pix[i + 2]
def ink(c): return sum(c) < 3 * 160
# an empty row of the display, well below the two lines of text
row = 300
guide = next((x for x in range(250, 702) if rgb(x, row)[0] > 150 and rgb(x, row)[1] < 160), -1)
ruler_ink = [x for x in range(249, 702) for y in range(3, 18) if ink(rgb(x, y))]
text_ink = [x for x in range(249, 702) for y in range(34, 46) if ink(rgb(x, y))]
print(guide, max(ruler_ink, default=-1), min(ruler_ink, default=-1), max(text_ink, default=-1))
' "$menu" "$work/$1.ppm"
}

# 1. At the design size the guide after column 72 is in sight inside the display, the text's ink runs up
# to it (the digits line reaches column 100), and the ruler's last column stands just before it.
read -r guide ruler_right ruler_left text_right < <(measure design)
column_width=$(python3 -c "print(($guide + 1 - 249) / 72)")
echo "# guide at x=$guide, ruler ink $ruler_left..$ruler_right, text ink to $text_right, column $column_width px"
if [ "$guide" -gt 249 ] && [ "$guide" -lt 702 ] && [ "$text_right" -ge $((guide - 8)) ]; then
    pass "72 columns of text are in sight at the design size"
else
    fail "72 columns of text are in sight at the design size (guide at $guide, text ink to $text_right)"
fi
if [ "$ruler_left" -le 252 ] && [ "$ruler_right" -lt "$guide" ] &&
    python3 -c "import sys; sys.exit(0 if $guide - $ruler_right <= 2.2 * $column_width else 1)"; then
    pass "the whole ruler stands in sight, its 71st column just before the guide"
else
    fail "the whole ruler stands in sight (ruler ink $ruler_left..$ruler_right, guide at $guide)"
fi

# 2. A double-click on "MOVE" (columns 8 to 11 of the first line) and Ctrl+C copy the word; the primary
# selection holds it at once.
printf 'other' | xclip -selection clipboard -i
at_column() { python3 -c "print(int($X + 249 + ($1 - 0.5) * $column_width))"; }
xdotool mousemove --sync "$(at_column 9)" $((Y + menu + 20 + 2 + 6)) click --repeat 2 --delay 40 1
sleep 0.3
primary=$(xclip -o -selection primary 2>/dev/null)
[ "$primary" = MOVE ] && pass "the primary selection holds the double-clicked word" ||
    fail "the primary selection holds the double-clicked word (got '$primary')"
xdotool key ctrl+c
sleep 0.3
expect_clipboard "double-click then Ctrl+C copies the word" "MOVE"

# 3. End on the digits line scrolls the text sideways: the guide and the ruler move left together.
xdotool key Down End
sleep 0.5
read -r guide2 ruler_right2 ruler_left2 _ < <(measure scrolled)
echo "# after End: guide at x=$guide2, ruler ink $ruler_left2..$ruler_right2"
if [ "$guide2" -gt 249 ] && [ "$guide2" -lt $((guide - 50)) ] && [ "$ruler_right2" -lt "$guide2" ] &&
    python3 -c "import sys; sys.exit(0 if $guide2 - $ruler_right2 <= 2.2 * $column_width else 1)"; then
    pass "the ruler moves with the text when it scrolls sideways"
else
    fail "the ruler moves with the text (guide $guide -> $guide2, ruler ink ends $ruler_right -> $ruler_right2)"
fi

xdotool key ctrl+q
e2e_finish
