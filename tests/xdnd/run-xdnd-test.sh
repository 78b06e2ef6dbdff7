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
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# A drag that ends later than this after the release waited for the conversion.
drag_end_bound_ms=1000

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds, for at most SECONDS.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# The program files pictures beside itself, so it runs from a folder of its own.
mkdir -p "$work/app" "$work/in"
cp "$program" "$work/app/uzhimchik"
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

(cd "$work/app" && exec ./uzhimchik) &
pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^Ужимчик$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"
find_client() { read -r CX CY < <("$here/window_probe.py" client "$X" "$Y" "$WIDTH" "$HEIGHT"); }
wait_for 20 find_client
echo "window at $X,$Y size ${WIDTH}x$HEIGHT, client area at $CX,$CY"

# Finished pictures only: a picture being written is a hidden temporary until it is complete.
filed() { find "$work/app" -path '*/Pic*/*' -type f ! -name '.*' | wc -l; }
filed_at_least() { (($(filed) >= $1)); }

# expect LINE: reads the drag source's next line, which must start with LINE.
expect() {
    local line
    read -r -t 10 line <&"${SOURCE[0]}" || { echo "drag source said nothing, awaiting $1"; return 1; }
    [[ $line == "$1"* ]] || { echo "drag source said '$line', awaiting $1"; return 1; }
    REPLY=$line
}

# drag FILE X Y: drags FILE from the GTK source to client point (X, Y) of our window and
# releases it once the window has accepted it; sets ENDED_MS to the time from the release
# to the source's drag-end.
drag() {
    local file=$1 tx=$((CX + $2)) ty=$((CY + $3))
    coproc SOURCE { exec /usr/bin/python3 "$here/drag_source.py" "$file"; }
    pids+=($SOURCE_PID)
    expect READY
    local sx sy
    read -r _ sx sy <<<"$REPLY"
    xdotool mousemove "$sx" "$sy" mousedown 1 mousemove $((sx + 20)) $((sy + 20))
    expect BEGIN
    # Up to the window's left edge over the bare screen, then straight onto the target, so
    # that the only point over the window, and the one the window accepts, is the target.
    local step ex=$((CX - 20))
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((sx + (ex - sx) * step / 10)) $((sy + (ty - sy) * step / 10))
    done
    xdotool mousemove "$tx" "$ty"
    expect ACCEPTED
    local released=$EPOCHREALTIME
    xdotool mouseup 1
    expect DRAG-END
    local ended=$EPOCHREALTIME
    ENDED_MS=$(((${ended/./} - ${released/./}) / 1000))
    kill "$SOURCE_PID" 2>/dev/null || true
    wait "$SOURCE_PID" 2>/dev/null || true
}

check_drag_end() {  # check_drag_end WHAT
    echo "drag-end $ENDED_MS ms after the release ($1)"
    ((ENDED_MS <= drag_end_bound_ms)) || { echo "the drag waited for the work"; return 1; }
}

check_size() {  # check_size FILE WIDTH HEIGHT
    local size
    size=$("$here/window_probe.py" size "$1")
    echo "$1: $size"
    [[ $size == "$2 $3" ]]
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
