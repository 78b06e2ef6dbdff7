# A Weston session on its X11 back end inside the X server of xvfb-run, and the moves a
# person makes there, for the Wayland tests to source. Sets `work` (a temporary folder,
# removed at exit) and `pids` (processes ended at exit); needs `probe`.
source "$here/../support/session.sh"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The X server's screen, which Weston's window fills once Weston runs.
screenshot() { import -window root "$1"; }

# start_weston [SCALE]: Weston as the only window of the X server, filling its screen from
# 0, 0, its output at SCALE (1 unless given), with a plain background and no panel.
start_weston() {
    local scale=${1:-1} width height
    read -r width height < <(xdotool getdisplaygeometry)
    cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff204060
locking=false
INI
    # The X window's size is the output's size in its own points, times the scale.
    weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman \
        --width=$((width / scale)) --height=$((height / scale)) --scale="$scale" \
        --socket=wayland-uzh >"$work/weston.log" 2>&1 &
    pids+=($!)
    export WAYLAND_DISPLAY=wayland-uzh
    weston_drawn() {
        screenshot "$work/weston.png" &&
            [[ $("$probe" pixel "$work/weston.png" $((width - 1)) $((height - 1))) == 204060 ]]
    }
    wait_for 60 weston_drawn || { echo "Weston did not start:"; cat "$work/weston.log"; return 1; }
    # Weston follows the X pointer from the first time it enters its window.
    xdotool mousemove 0 0 sleep 0.2 mousemove 20 20 sleep 0.2
}

# find_client [SCALE]: sets CX, CY to the screen point of our window's client area.
find_client() {
    screenshot "$work/find.png" && read -r CX CY < <("$probe" client "$work/find.png" "$@")
}

# drag_pointer FROM_X FROM_Y TO_X TO_Y: presses the left button, moves in ten steps and
# lets go: how a window is carried by its title bar.
drag_pointer() {
    local step
    xdotool mousemove "$1" "$2" sleep 0.1 mousedown 1 sleep 0.1
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $(($1 + ($3 - $1) * step / 10)) $(($2 + ($4 - $2) * step / 10))
        sleep 0.03
    done
    xdotool sleep 0.1 mouseup 1 sleep 0.2
}

# place_window X Y: carries our window by its title bar (35 pixels above the client area)
# until its client area is at X, Y. A window just drawn may not take the first press yet.
place_window() {
    local try
    for try in 1 2 3 4 5; do
        drag_pointer $((CX + 150)) $((CY - 35)) $(($1 + 150)) $(($2 - 35))
        find_client
        [[ "$CX $CY" == "$1 $2" ]] && return 0
        sleep 0.5
    done
    echo "the window went to $CX,$CY, not $1,$2"
    return 1
}

# expect LINE [SECONDS]: reads the drag source's next line, which must start with LINE.
expect() {
    local line
    read -r -t "${2:-30}" line <&"${SOURCE[0]}" ||
        { echo "drag source said nothing, awaiting $1"; return 1; }
    [[ $line == "$1"* ]] || { echo "drag source said '$line', awaiting $1"; return 1; }
}

# start_source FILE...: the GTK drag source, carried by its title bar so that its magenta
# area starts at 40, 100, away from our window.
start_source() {
    coproc SOURCE { GDK_BACKEND=wayland exec /usr/bin/python3 "$here/../xdnd/drag_source.py" "$@" 2>/dev/null; }
    pids+=($SOURCE_PID)
    expect READY
    find_source() { screenshot "$work/source.png" && read -r MX MY < <("$probe" first "$work/source.png" ff00ff); }
    wait_for 30 find_source || { echo "the drag source is not on the screen"; return 1; }
    drag_pointer $((MX + 20)) $((MY - 15)) 60 85
    find_source
    [[ "$MX $MY" == "40 100" ]] || { echo "the drag source went to $MX,$MY, not 40,100"; return 1; }
}

# drag X Y CHECK FILE...: drags FILEs from the GTK source to client point (X, Y) of our
# window, runs CHECK while the pointer is there and the window has accepted them, and
# releases them.
drag() {
    local tx=$((CX + $1)) ty=$((CY + $2)) check=$3 sx=140 sy=175 step
    shift 3
    if [[ -n ${previous_source:-} ]]; then
        kill "$previous_source" 2>/dev/null || true
        wait "$previous_source" 2>/dev/null || true
    fi
    start_source "$@"
    # A press that GTK takes for the end of the title bar's move starts no drag: press again.
    local try
    for try in 1 2 3; do
        xdotool mousemove "$sx" "$sy" sleep 0.2 mousedown 1 sleep 0.1 \
            mousemove $((sx + 10)) $((sy + 10)) sleep 0.1 mousemove $((sx + 20)) $((sy + 20))
        expect BEGIN 2 >/dev/null && break
        xdotool mouseup 1 sleep 0.3
        ((try < 3)) || { echo "the drag did not start"; return 1; }
    done
    # To the window's left edge over the bare screen, then straight onto the target, so
    # that the only point over the window, and the one the window accepts, is the target.
    local ex=$((CX - 20))
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((sx + (ex - sx) * step / 10)) $((sy + (ty - sy) * step / 10))
        sleep 0.02
    done
    xdotool mousemove "$tx" "$ty"
    expect ACCEPTED
    "$check"
    xdotool mouseup 1
    expect DRAG-END
    # The source stays until the next drag: GTK may end the drag on Wayland before the
    # window has read the files from it.
    previous_source=$SOURCE_PID
}
