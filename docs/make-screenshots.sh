#!/bin/bash
# Draws docs/screenshot-status.png: the window after a real drop under Xvfb, with its status
# line; with QT_SCALE_FACTOR=2, docs/screenshot-dense.png, on a screen of twice the density.
# Usage: xvfb-run -a -s "-noreset -screen 0 1600x1200x24" docs/make-screenshots.sh build/app/uzhimchik
set -euo pipefail
program=$(realpath "$1")
docs=$(cd "$(dirname "$0")" && pwd)
xdnd="$docs/../tests/xdnd"
source "$docs/../tests/support/session.sh"
scale=${QT_SCALE_FACTOR:-1}
shot="$docs/screenshot-status.png"
((scale == 1)) || shot="$docs/screenshot-dense.png"

mkdir -p "$work/app" "$work/in"
cp "$program" "$work/app/uzhimchik"
convert -size 1600x1200 -seed 11 plasma:orange-royalblue -blur 0x6 "$work/in/закат.jpg"
(cd "$work/app" && exec ./uzhimchik) &
pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^Ужимчик$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"
find_client() {
    read -r CX CY < <("$xdnd/window_probe.py" client "$X" "$Y" "$WIDTH" "$HEIGHT" "$scale")
}
wait_for 20 find_client

coproc SOURCE { exec /usr/bin/python3 "$xdnd/drag_source.py" "$work/in/закат.jpg"; }
pids+=($SOURCE_PID)
read -r -t 10 _ sx sy <&"${SOURCE[0]}"
tx=$((CX + 150 * scale)) ty=$((CY + 202 * scale))  # a free part of "800 х 600"
xdotool mousemove "$sx" "$sy" mousedown 1 mousemove $((sx + 20)) $((sy + 20))
read -r -t 10 _ <&"${SOURCE[0]}"  # BEGIN
xdotool mousemove $((CX - 20)) "$ty" mousemove "$tx" "$ty"
read -r -t 10 _ <&"${SOURCE[0]}"  # ACCEPTED
xdotool mouseup 1
read -r -t 10 _ <&"${SOURCE[0]}"  # DRAG-END
filed() { [[ -n $(find "$work/app" -path '*/Pic*/*' -type f) ]]; }
wait_for 20 filed
# Away from the targets, so none is highlighted; then one repaint's time.
xdotool mousemove 1000 900
sleep 0.5
import -window "$window" "$shot"
echo "wrote $shot"
