#!/bin/bash
# A real XDND drag from a program that is not ours (GTK 3) onto the running program, under
# an X server (run it inside xvfb-run). Checks that each dropped file is filed into the
# dated folder at the target's size. Usage: run-xdnd-test.sh PATH/TO/uzhimchik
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

# The program files pictures beside itself, so it runs from a folder of its own.
mkdir -p "$work/app" "$work/in"
cp "$program" "$work/app/uzhimchik"
picture="$work/in/мой рисунок с пробелами.png"
/usr/bin/python3 - "$picture" <<'PY'
import sys
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf
pixbuf = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, 640, 480)
pixbuf.fill(0x3080C0FF)
pixbuf.savev(sys.argv[1], "png", [], [])
PY

(cd "$work/app" && exec ./uzhimchik) &
pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^Ужимчик$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"
menu_bar=$((HEIGHT - 449))
echo "window at $X,$Y size ${WIDTH}x$HEIGHT (menu bar $menu_bar px)"

drag() {  # drag FILE from the GTK source to client point (x, y) of our window
    local file=$1 x=$2 y=$3
    coproc SOURCE { exec /usr/bin/python3 "$here/drag_source.py" "$file"; }
    pids+=($SOURCE_PID)
    local ready sx sy
    read -r ready sx sy <&"${SOURCE[0]}"
    [[ $ready == READY ]] || { echo "drag source did not start"; return 1; }
    local tx=$((X + x)) ty=$((Y + menu_bar + y))
    xdotool mousemove "$sx" "$sy"
    sleep 0.3
    xdotool mousedown 1
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((sx + (tx - sx) * step / 10)) $((sy + (ty - sy) * step / 10))
        sleep 0.05
    done
    sleep 0.3
    xdotool mousemove "$tx" "$ty"
    sleep 0.3
    xdotool mouseup 1
    sleep 0.5
    kill "$SOURCE_PID" 2>/dev/null || true
}

expect_file() {  # expect_file COUNT: waits until the dated folder holds COUNT pictures
    local count=$1
    for _ in $(seq 50); do
        local n
        n=$(find "$work/app" -path '*/Pic*/*' -type f | wc -l)
        [[ $n -ge $count ]] && return 0
        sleep 0.2
    done
    echo "expected $count filed pictures, found:"
    find "$work/app" -print
    return 1
}

check_size() {  # check_size FILE WIDTH HEIGHT
    /usr/bin/python3 - "$@" <<'PY'
import sys
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf
pixbuf = GdkPixbuf.Pixbuf.new_from_file(sys.argv[1])
size = (pixbuf.get_width(), pixbuf.get_height())
want = (int(sys.argv[2]), int(sys.argv[3]))
print(f"{sys.argv[1]}: {size[0]}x{size[1]}")
sys.exit(0 if size == want else 1)
PY
}

# Onto a free part of the box "400 х 300" (left 12, top 140, 133 × 24), right of its caption.
drag "$picture" 120 152
expect_file 1
check_size "$(find "$work/app" -path '*/Pic*/*' -type f | head -1)" 400 300

sleep 1.2  # the next auto-name must be another second
# Onto the caption label of the same target.
drag "$picture" 30 150
expect_file 2
for file in "$work"/app/Pic*/*; do check_size "$file" 400 300; done
echo "both real drops were filed"
