# What the real-client tests under an X server share; sourced by each test script, after
# `program` (the executable) and `here` (this folder) are set.
source "$here/../support/session.sh"

# start_program [FILE...]: starts the program, with FILE... on its command line as Open With
# hands them over, from a folder of its own, $work/app, where it files its pictures, and
# sets program_pid, window (its X window), X, Y, WIDTH, HEIGHT, and CX, CY (the
# screen point of its client area).
start_program() {
    mkdir -p "$work/app"
    cp "$program" "$work/app/uzhimchik"
    (cd "$work/app" && exec ./uzhimchik "$@") &
    program_pid=$!
    pids+=($program_pid)
    window=$(timeout 60 xdotool search --sync --name '^Ужимчик$' | head -1)
    eval "$(xdotool getwindowgeometry --shell "$window")"
    find_client() { read -r CX CY < <("$here/window_probe.py" client "$X" "$Y" "$WIDTH" "$HEIGHT"); }
    wait_for 60 find_client
    echo "window at $X,$Y size ${WIDTH}x$HEIGHT, client area at $CX,$CY"
}

# Finished pictures only: a picture being written is a hidden temporary until it is complete.
filed() { find "$work/app" -path '*/Pic*/*' -type f ! -name '.*' | wc -l; }
filed_at_least() { (($(filed) >= $1)); }

# expect FD LINE: reads the next line of a helper's output on FD, which must start with LINE;
# the whole line is left in REPLY.
expect() {
    local line
    read -r -t 30 line <&"$1" || { echo "the helper said nothing, awaiting $2"; return 1; }
    [[ $line == "$2"* ]] || { echo "the helper said '$line', awaiting $2"; return 1; }
    REPLY=$line
}

# drag FILE X Y [FILE...]: drags the files from the GTK source to client point (X, Y) of our
# window and releases them once the window has accepted them; sets ENDED_MS to the time from
# the release to the source's drag-end.
drag() {
    local file=$1 tx=$((CX + $2)) ty=$((CY + $3))
    shift 3
    coproc SOURCE { exec /usr/bin/python3 "$here/drag_source.py" "$file" "$@"; }
    pids+=($SOURCE_PID)
    expect "${SOURCE[0]}" READY
    local sx sy
    read -r _ sx sy <<<"$REPLY"
    xdotool mousemove "$sx" "$sy" mousedown 1 mousemove $((sx + 20)) $((sy + 20))
    expect "${SOURCE[0]}" BEGIN
    # Up to the window's left edge over the bare screen, then straight onto the target, so
    # that the only point over the window, and the one the window accepts, is the target.
    local step ex=$((CX - 20))
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((sx + (ex - sx) * step / 10)) $((sy + (ty - sy) * step / 10))
    done
    xdotool mousemove "$tx" "$ty"
    expect "${SOURCE[0]}" ACCEPTED
    local released=$EPOCHREALTIME
    xdotool mouseup 1
    expect "${SOURCE[0]}" DRAG-END
    local ended=$EPOCHREALTIME
    ENDED_MS=$(((${ended/./} - ${released/./}) / 1000))
    kill "$SOURCE_PID" 2>/dev/null || true
    wait "$SOURCE_PID" 2>/dev/null || true
}

check_size() {  # check_size FILE WIDTH HEIGHT
    local size
    size=$("$here/window_probe.py" size "$1")
    echo "$1: $size"
    [[ $size == "$2 $3" ]]
}

# A picture made by GTK: make_picture FILE WIDTH HEIGHT
make_picture() {
    /usr/bin/python3 - "$@" <<'PY'
import sys
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf
pixbuf = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, int(sys.argv[2]), int(sys.argv[3]))
pixbuf.fill(0x3080C0FF)
pixbuf.savev(sys.argv[1], sys.argv[1].rsplit(".", 1)[1].replace("jpg", "jpeg"), [], [])
PY
}
