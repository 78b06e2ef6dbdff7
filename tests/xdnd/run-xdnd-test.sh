#!/bin/bash
# Real XDND drags from a program that is not ours (GTK 3) onto the running program, under an
# X server (run it inside xvfb-run). A large picture kept at its size as GIF takes seconds to
# convert; its drag must still end at once, and a second drag made while it converts must
# not be lost. Each dropped file is filed into the dated folder at its target's size, in
# the order of the drops. Prints how long after the release each drag ended.
# Usage: run-xdnd-test.sh PATH/TO/uzhimchik
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# A drag that ends later than this after the release waited for the conversion.
drag_end_bound_ms=1000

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

start_program

check_drag_end() {  # check_drag_end WHAT
    echo "drag-end $ENDED_MS ms after the release ($1)"
    ((ENDED_MS <= drag_end_bound_ms)) || { echo "the drag waited for the work"; return 1; }
}

# GIF: the format picture Image2(1), in the format strip at 6, 376.
xdotool mousemove $((CX + 6 + 72 + 27)) $((CY + 376 + 6 + 26)) click 1

# The large picture onto a free part of "keep the size" (left 12, top 270, 262 × 38), right of
# its caption; then the small one onto "400 х 300" (left 12, top 140, 133 × 24) while the
# first converts, then onto that target's caption.
drag "$large" 270 290
check_drag_end "large picture, the window starts converting"
drag "$small" 120 152
check_drag_end "second drop, while the window converts"
(($(filed) == 0)) || { echo "the large picture was converted before the second drop"; exit 1; }
wait_for 60 filed_at_least 2 || { echo "expected 2 filed pictures:"; find "$work/app"; exit 1; }

# The next auto-name, the time of day rounded to whole seconds, must be another one.
filed_at=${EPOCHREALTIME/./}
a_second_later() { ((${EPOCHREALTIME/./} > filed_at + 1000000)); }
wait_for 3 a_second_later
drag "$small" 30 150
check_drag_end "third drop, onto a caption"
wait_for 20 filed_at_least 3 || { echo "expected 3 filed pictures:"; find "$work/app"; exit 1; }
mapfile -t outputs < <(ls -tr "$work"/app/Pic*/*)
[[ ${#outputs[@]} == 3 ]]
check_size "${outputs[0]}" 4000 3000
check_size "${outputs[1]}" 400 300
check_size "${outputs[2]}" 400 300
echo "every real drop was filed, in order"
