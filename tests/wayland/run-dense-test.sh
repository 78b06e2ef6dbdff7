#!/bin/bash
# The preview on a dense Wayland screen is drawn at the screen's own pixels: Weston's output
# at COMPOSITOR_SCALE (a whole number, which Qt meets with buffers of that scale) and Qt's own
# QT_SCALE_FACTOR (fractional factors such as 1.25 and 1.5, which Qt 6.4 on Wayland can only
# meet so). A picture of one-pixel stripes exactly as wide as the preview is on the screen
# must show every stripe; drawn at the window's pixels and scaled up, neighbours would repeat.
# Usage: run-dense-test.sh PATH/TO/uzhimchik QT_SCALE_FACTOR COMPOSITOR_SCALE
set -euo pipefail
program=$1 factor=$2 compositor_scale=$3
here=$(cd "$(dirname "$0")" && pwd)
probe=$here/screen_probe.py
source "$here/weston-session.sh"

# A 3:2 picture fills the preview's width, 240 of the window's pixels.
width=$(/usr/bin/python3 -c "print(round(240 * $factor * $compositor_scale))")
height=$((width * 2 / 3))
mkdir -p "$work/app"
cp "$program" "$work/app/uzhimchik"
/usr/bin/python3 - "$work/stripes.png" "$width" "$height" <<'PY'
import sys
from PIL import Image
width, height = int(sys.argv[2]), int(sys.argv[3])
image = Image.new("L", (width, height))
image.putdata([255 * (x % 2) for y in range(height) for x in range(width)])
image.save(sys.argv[1])
PY

start_weston "$compositor_scale"
# Named on the command line, the picture is previewed as a drop with auto-save off is.
(cd "$work/app" && QT_QPA_PLATFORM=wayland QT_SCALE_FACTOR=$factor exec ./uzhimchik "$work/stripes.png") &
pids+=($!)
xdotool mousemove 5 1000
shown() {
    screenshot "$work/shot.png" && read -r run x y < <("$probe" stripes "$work/shot.png") &&
        ((run >= width))
}
if ! wait_for 60 shown; then
    echo "the longest run of stripes on the screen is $run points (at $x,$y), not $width"
    exit 1
fi
echo "QT_SCALE_FACTOR=$factor on an output of scale $compositor_scale: all $width stripes shown, at $x,$y"
