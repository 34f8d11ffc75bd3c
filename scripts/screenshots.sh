#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the program under a virtual display and saves pictures of what a player sees into
# screenshots/: the start position, a game with captures and the history list, the zone
# display, the return dialog, the help window and the about box.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ "${1:-}" != "--inside" ]; then
    need=()
    command -v xvfb-run >/dev/null || need+=(xvfb xauth)
    command -v import >/dev/null || need+=(imagemagick)
    command -v xdotool >/dev/null || need+=(xdotool)
    if [ ${#need[@]} -gt 0 ]; then
        sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
    fi
    scripts/deps.sh
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build --target dorvash
    mkdir -p screenshots
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside
fi

# --- Inside the virtual display. The program runs from a folder of its own, so that its
# settings file and saved games stay out of the build.
sandbox=$(mktemp -d)
trap 'kill "$program" 2>/dev/null || true; rm -rf "$sandbox"' EXIT
cp build/src/app/dorvash "$sandbox/"
[ -d build/src/app/schemes ] && cp -r build/src/app/schemes "$sandbox/"
printf '[Options]\r\nGridLabels=-1\r\nHistory=-1\r\n[Position]\r\nX= 0\r\nY= 0\r\nW= 9000\r\nH= 6600\r\n' \
    >"$sandbox/dorvash.ini"

shot() { sleep 0.6; import -window root "$root/screenshots/$1.png"; echo "screenshots/$1.png"; }
pixel() { convert "$sandbox/probe.png" -format "%[pixel:p{$1,$2}]" info:; }

"$sandbox/dorvash" &
program=$!
xdotool search --sync --onlyvisible --name '^Dorvash' >/dev/null
sleep 1

# The board's top-left corner: square (1, 1) is the first black pixel below the menu bar, and
# its row of black pixels is one square wide (the board stands centred in the window).
import -window root "$sandbox/probe.png"
left=""
top=""
size=""
for y in $(seq 0 200); do
    read -r x run < <(convert "$sandbox/probe.png" -crop 1024x1+0+"$y" +repage -depth 8 txt:- |
        awk -F'[,: ]+' '/#000000/ { if (start == "") start = $1; if ($1 == start + n) n++ }
                        END { print (start == "" ? "- 0" : start " " n) }')
    # Wider runs are the screen beyond the window.
    if [ "$x" != "-" ] && [ "$run" -ge 16 ] && [ "$run" -le 300 ]; then
        left=$x; top=$y; size=$run; break
    fi
done
[ -n "$top" ] || { echo "board not found on the screen" >&2; exit 1; }

click() { # column row [button]
    xdotool mousemove $((left + ($1 - 1) * size + size / 2)) $((top + ($2 - 1) * size + size / 2))
    xdotool click "${3:-1}"
    sleep 0.5
}

shot start

# A few moves with captures: the jail and the history list fill.
click 4 5 # Blue picks a Pawn
shot selected
click 4 4 # and moves it forward
click 3 4; click 4 4 # Red Pawn takes it
click 6 5; click 5 4 # Blue Pawn takes a Red Pawn
click 5 3; click 5 4 # Red Pawn takes it back
click 5 6; click 5 4 # Blue Officer takes that Pawn
shot game

# The zone of the Blue Master on (5, 8) while the right button is held.
xdotool mousemove $((left + 4 * size + size / 2)) $((top + 7 * size + size / 2))
xdotool mousedown 3
shot zones
xdotool mouseup 3
sleep 0.3

# A game where Blue's Officer can take a Red Master while Blue has an Officer and a Pawn in
# the jail: loading it and taking the Master asks which piece returns.
python3 - "$sandbox/return.dsg" <<'PY'
import sys
limits = {1: (3, 0, 3, 0), 2: (2, 0, 2, 0), 3: (1, 1, 3, 3)}
blue = [(1, 4, 8), (1, 5, 8), (1, 6, 8), (2, 4, 7), (2, 5, 7), (2, 6, 7), (2, 5, 6),
        (3, 3, 6), (3, 4, 6), (3, 6, 6), (3, 7, 6), (3, 4, 5), (3, 6, 5)]
red = [(1, 3, 1), (1, 4, 1), (1, 5, 1), (2, 3, 2), (2, 4, 2), (2, 5, 2), (2, 4, 3),
       (3, 2, 3), (3, 3, 3), (3, 5, 3), (3, 6, 3), (3, 3, 4), (3, 5, 4)]
pieces = [[k, 1, x, y] for k, x, y in blue] + [[k, 2, x, y] for k, x, y in red]
pieces[14][2:4] = [7, 7]                      # a Red Master beside Blue's Officer on (6, 7)
jailed = [3, 11, 13]                          # Blue Officer, Blue Pawn, Red Master
for i in jailed:
    pieces[i][2:4] = [-pieces[i][2], -pieces[i][3]]
field = lambda v: (" %d" % v) if v >= 0 else str(v)
def block(p):
    k, s, x, y = p
    return [field(v) for v in (k, s, x, y, x, y) + limits[k]]
lines = ["Dorvash 1.00", "return.dsg", " 1 ", " 26 "]
for p in pieces:
    lines += block(p)
lines.append(" %d " % len(jailed))
for i in jailed:
    lines += block(pieces[i])
lines.append(" 0 ")
open(sys.argv[1], "w", newline="").write("\r\n".join(lines) + "\r\n")
PY
xdotool key ctrl+l
sleep 1
xdotool type --delay 20 "$sandbox/return.dsg"
xdotool key Return
sleep 1
click 6 7
xdotool mousemove $((left + 6 * size + size / 2)) $((top + 6 * size + size / 2)) click 1
shot return
# The Officer's picture, then a free square for it.
dialog=$(xdotool search --onlyvisible --name '^Return Piece to Play$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + 30)) $((Y + 40)) click 1
sleep 0.5
click 8 8
shot returned

main=$(xdotool search --onlyvisible --name '^Dorvash' | head -1)
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key F1
sleep 1
shot help
help=$(xdotool search --onlyvisible --name '^Dorvash Help$' | head -1)
[ -n "$help" ] && xdotool windowunmap "$help"

xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key alt+h
sleep 0.3
xdotool key a
shot about
xdotool key Return
kill "$program"
