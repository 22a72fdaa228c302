#!/usr/bin/env bash
# The window under a desktop's theme, set for the whole application by a platform theme (qt6ct) as a
# desktop sets it, in a real X server with openbox: text past column 72 readable on its tint in a light and
# a dark palette (contrast measured on a screenshot), and the template's face growing with the desktop's
# font, the ruler with it.
# Usage: themes.sh PATH/TO/quipstack
set -uo pipefail

program=${1:?usage: themes.sh PATH/TO/quipstack}
source "$(dirname "$0")/lib.sh"
command -v import >/dev/null || { echo "missing ImageMagick's import: scripts/setup-debian.sh installs it"; exit 1; }
ls /usr/lib/*/qt6/plugins/platformthemes/libqt6ct.so >/dev/null 2>&1 ||
    { echo "missing qt6ct: scripts/setup-debian.sh installs it"; exit 1; }
darker=/usr/share/qt6ct/colors/darker.conf
[ -f "$darker" ] || { echo "missing qt6ct's $darker"; exit 1; }
e2e_start_display openbox

app="$work/app"
mkdir -p "$app/Gabarit/Cobol/Batch"
cp "$program" "$app/quipstack"
# One line of 100 capitals: ink in every column, before and past column 72.
printf '%s\r\n' "$(printf 'X%.0s' $(seq 100))" >"$app/Gabarit/Cobol/Batch/F010-Long.txt"
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORMTHEME=qt6ct
mkdir -p "$XDG_CONFIG_HOME/qt6ct"

theme() { # points, palette file or "none"
    {
        printf '[Appearance]\nstyle=Fusion\n'
        if [ "$2" != none ]; then printf 'custom_palette=true\ncolor_scheme_path=%s\n' "$2"; else
            printf 'custom_palette=false\n'; fi
        printf '[Fonts]\ngeneral="DejaVu Sans,%s,-1,5,50,0,0,0,0,0"\n' "$1"
        printf 'fixed="DejaVu Sans Mono,%s,-1,5,50,0,0,0,0,0"\n' "$1"
    } >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
}

# Starts the program, selects the template (the list's first row) and writes a screenshot to $work/$1.ppm.
shoot() { # name
    rm -f "$XDG_CONFIG_HOME/Velmo Quipstack.state"
    start_program
    # The list's first row, under its heading: at the design font 132 px down a 492 px high window (menu
    # bar included); a larger font stretches the layout, the menu bar about as much.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --sync --window "$window" $((WIDTH * 60 / 722)) $((HEIGHT * 132 / 492)) click 1
    sleep 0.7
    import -window "$window" -depth 8 "$work/$1.ppm"
    [ -n "${E2E_KEEP_SHOTS:-}" ] && cp "$work/$1.ppm" "$E2E_KEEP_SHOTS/"
    kill -s TERM "$program_pid"
    wait "$program_pid" 2>/dev/null
}

# Reads a screenshot: in the band across the display (right of the list), the runs of rows holding ink (the
# ruler, then the line of capitals) and their heights; the guide after column 72 on an empty row; and the
# contrast between the ink and its ground past the guide, in the line's rows. Prints
# "ruler_height text_height guide_x contrast".
measure() { # name
    python3 - "$work/$1.ppm" <<'PY'
import sys
from collections import Counter
data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
w, h, pix = int(parts[1]), int(parts[2]), parts[4]
def rgb(x, y):
    i = 3 * (y * w + x)
    return pix[i], pix[i + 1], pix[i + 2]
def lum(c):
    def ch(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    return 0.2126 * ch(c[0]) + 0.7152 * ch(c[1]) + 0.0722 * ch(c[2])
def contrast(a, b):
    la, lb = lum(a), lum(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)
x0, x1 = int(w * 0.45), int(w * 0.85)
ink_rows = []
for y in range(h // 2):
    row = [rgb(x, y) for x in range(x0, x1)]
    ground = Counter(row).most_common(1)[0][0]
    if sum(1 for c in row if contrast(c, ground) > 2) >= 3:
        ink_rows.append(y)
runs = []
for y in ink_rows:
    if runs and y == runs[-1][1] + 1:
        runs[-1][1] = y
    else:
        runs.append([y, y])
runs = [r for r in runs if r[1] - r[0] >= 2]  # a frame's or a row's edge is no glyph
if len(runs) < 2:
    print(-1, -1, -1, 0)
    sys.exit()
ruler, text = runs[0], runs[1]
# The guide: on an empty row low in the display, the first colour that differs from the display's base.
y = int(h * 0.6)
base = rgb(x0, y)
guide = next((x for x in range(x0, w) if contrast(rgb(x, y), base) > 1.05 or rgb(x, y) != base), -1)
ink_ground = []
for yy in range(text[0], text[1] + 1):
    for x in range(guide + 3, min(w - 1, guide + 15)):  # columns 73 and 74, inside the display
        ink_ground.append(rgb(x, yy))
ground = Counter(ink_ground).most_common(1)[0][0]
best = max(contrast(c, ground) for c in ink_ground)
print(ruler[1] - ruler[0] + 1, text[1] - text[0] + 1, guide, round(best, 2))
PY
}

# ---- light and dark palettes at the design font: the text past column 72 stays readable on its tint
for palette in none "$darker"; do
    name=$([ "$palette" = none ] && echo light || echo dark)
    theme 9 "$palette"
    shoot "$name"
    read -r ruler_h text_h guide contrast < <(measure "$name")
    if [ "$guide" -lt 0 ]; then
        fail "$name palette: no ruler, text or guide found on the screenshot"
    elif python3 -c "import sys; sys.exit(0 if $contrast >= 4.5 else 1)"; then
        pass "$name palette: text past column 72 at $contrast:1 against its tint"
    else
        fail "$name palette: text past column 72 at $contrast:1 against its tint (4.5:1 needed)"
    fi
done

# ---- the desktop's font: the template's face and the ruler grow with it
theme 9 none
shoot small
read -r small_ruler small_text _ _ < <(measure small)
theme 14 none
shoot large
read -r large_ruler large_text _ _ < <(measure large)
if [ "$small_text" -gt 0 ] && [ $((large_text * 100)) -ge $((small_text * 130)) ]; then
    pass "at a 14 pt desktop font the template's capitals are $large_text px high ($small_text px at 9 pt)"
else
    fail "at a 14 pt desktop font the template's capitals are $large_text px high ($small_text px at 9 pt)"
fi
if [ "$small_ruler" -gt 0 ] && [ $((large_ruler * 100)) -ge $((small_ruler * 130)) ]; then
    pass "the ruler grows with it ($small_ruler px to $large_ruler px)"
else
    fail "the ruler stays at $large_ruler px ($small_ruler px at 9 pt)"
fi

e2e_finish
