#!/bin/bash
# Real XDND drags from a program that is not ours (GTK 3) onto the running program, under an
# X server (run it inside xvfb-run). Large pictures kept at their size as GIF take a while to
# convert; the drag that drops them must end before they are written, and a second drag made
# while they convert must end as well and not be lost. Each dropped file is filed into the
# dated folder at its target's size, in the order of the drops. Prints how long after the
# release each drag ended.
# Usage: run-xdnd-test.sh PATH/TO/uzhimchik
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# The pictures to drop.
mkdir -p "$work/in"
small="$work/in/мой рисунок с пробелами.png"
large="$work/in/large.png"
/usr/bin/python3 - "$small" "$large" <<'PY'
import os
import sys
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib
pixbuf = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, 640, 480)
pixbuf.fill(0x3080C0FF)
pixbuf.savev(sys.argv[1], "png", [], [])
# Noise: every colour of the palette has to be searched for.
width, height = 4000, 3000
noise = GLib.Bytes.new(os.urandom(width * height * 3))
GdkPixbuf.Pixbuf.new_from_bytes(noise, GdkPixbuf.Colorspace.RGB, False, 8, width, height,
                                width * 3).savev(sys.argv[2], "png", ["compression"], ["1"])
PY

# converting: the large pictures are not all written yet.
converting() { (($(filed) < ${#larges[@]})); }
# round: starts the program and chooses GIF, drops the large pictures onto a free part of
# "keep the size" (left 12, top 270, 262 × 38), right of its caption, and the small one onto
# "400 х 300" (left 12, top 140, 133 × 24). Sets `held` when both drags ended while the
# window was still converting; not when it had written them all: a drag that waits for the
# work, or a machine fast enough to need more of them.
round() {
    held=0
    rm -rf "$work/app"
    start_program
    # GIF: the format picture Image2(1), in the format strip at 6, 376.
    xdotool mousemove $((CX + 6 + 72 + 27)) $((CY + 376 + 6 + 26)) click 1
    drag "${larges[0]}" 270 290 "${larges[@]:1}"
    echo "drag-end $ENDED_MS ms after the release (${#larges[@]} large, the window starts converting)"
    converting || return 0
    drag "$small" 120 152
    echo "drag-end $ENDED_MS ms after the release (second drop, while the window converts)"
    if converting; then held=1; fi
}
larges=("$large")
# Not in a condition, where a failing step would not end the script.
while :; do
    round
    ((held == 0)) || break
    ((${#larges[@]} < 8)) ||
        { echo "each drag ended only once the ${#larges[@]} large pictures were written"; exit 1; }
    echo "all ${#larges[@]} written before the drags ended: twice as many"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    for ((i = ${#larges[@]}, n = 2 * ${#larges[@]}; i < n; i++)); do
        cp "$large" "$work/in/large $i.png"
        larges+=("$work/in/large $i.png")
    done
done
count=$((${#larges[@]} + 1))
wait_for 90 filed_at_least $count || { echo "expected $count filed pictures:"; find "$work/app"; exit 1; }

# The next auto-name, the time of day rounded to whole seconds, must be another one.
filed_at=${EPOCHREALTIME/./}
a_second_later() { ((${EPOCHREALTIME/./} > filed_at + 1000000)); }
wait_for 3 a_second_later
drag "$small" 30 150
echo "drag-end $ENDED_MS ms after the release (third drop, onto a caption)"
wait_for 20 filed_at_least $((count + 1)) ||
    { echo "expected $((count + 1)) filed pictures:"; find "$work/app"; exit 1; }
mapfile -t outputs < <(ls -tr "$work"/app/Pic*/*)
[[ ${#outputs[@]} == $((count + 1)) ]]
for ((i = 0; i < ${#larges[@]}; i++)); do check_size "${outputs[i]}" 4000 3000; done
check_size "${outputs[-2]}" 400 300
check_size "${outputs[-1]}" 400 300
echo "every real drop was filed, in order"
