#!/bin/bash
# The real window at rest under an X server (run it inside xvfb-run), with the keyboard
# focus: nothing is drawn over the layout, so the preview area is all navy; one Tab puts the
# dotted focus frame on the first target of the tab order, "1024 х 768".
# Usage: run-focus-test.sh PATH/TO/uzhimchik
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

start_program
xdotool windowfocus --sync "$window"
sleep 0.3

colours() { "$here/window_probe.py" colours $((CX + $1)) $((CY + $2)) "$3" "$4"; }
# The preview surface: 240 x 180 at 360, 12 of the client area.
preview=$(colours 360 12 240 180)
echo "preview area at rest: $preview"
[[ $preview == 000080 ]] || { echo "something is drawn over the empty preview"; exit 1; }
# The row just inside the border of "1024 х 768" (12, 218, 195 x 24), above its caption.
target_row() { colours 20 221 120 1; }
before=$(target_row)
echo "target row at rest: $before"
[[ $before == c0ffc0 ]] || { echo "the first target shows more than its colour"; exit 1; }

xdotool key Tab
framed() { [[ $(target_row) == *000000* ]]; }
wait_for 20 framed || { echo "after Tab the first target shows no focus frame: $(target_row)"; exit 1; }
echo "target row after one Tab: $(target_row)"
echo "the preview stays navy: $(colours 360 12 240 180)"
[[ $(colours 360 12 240 180) == 000080 ]]
echo "at rest only the layout; Tab shows the focus on a target"
