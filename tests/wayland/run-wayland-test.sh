#!/bin/bash
# The program as a native Wayland client of a real compositor: Weston on its X11 back end,
# inside the X server this runs in (xvfb-run), so that xdotool moves Weston's pointer and
# an X screenshot shows Weston's screen. A GTK 3 program, itself a Wayland client, is the
# drag source. Checks that the window's contents are the X11 window's pixel for pixel,
# that a target takes the drag-over colour under a drag, that a real drag of a photo onto "800 х 600"
# files it at 800 × 533, and that a drag of three files files all three; and that the
# window names the desktop entry as its application id, by which the compositor finds our
# icon and name; that a message box is a window of its own that Enter closes, and that
# F10 and Enter reach the menu bar.
# Usage: run-wayland-test.sh PATH/TO/uzhimchik PATH/TO/org.example.uzhimchik.desktop
set -euo pipefail
program=$1
entry=$2
here=$(cd "$(dirname "$0")" && pwd)
probe=$here/screen_probe.py
source "$here/weston-session.sh"

# The program files pictures beside itself, so it runs from a folder of its own: the same
# for both windows, whose status lines name it.
mkdir -p "$work/app" "$work/in"
cp "$program" "$work/app/uzhimchik"
/usr/bin/python3 - "$work/in" <<'PY'
import sys
from PIL import Image
# 3:2 photos, which "800 х 600" writes at 800 × 533 and "400 х 300" at 400 × 267.
for name, size in (("photo.jpg", (1800, 1200)), ("один.jpg", (900, 600)),
                   ("два.png", (600, 400)), ("три.jpg", (1200, 800))):
    Image.radial_gradient("L").resize(size).convert("RGB").save(f"{sys.argv[1]}/{name}")
PY

# The reference: the same program as an X11 client of the bare X server (no window
# manager, so its window has no frame), before Weston covers the screen.
(cd "$work/app" && QT_QPA_PLATFORM=xcb exec ./uzhimchik) &
x11_pid=$!
pids+=("$x11_pid")
x11_drawn() { screenshot "$work/x11.png" && read -r RX RY < <("$probe" client "$work/x11.png"); }
wait_for 60 x11_drawn || { echo "the X11 window did not appear"; exit 1; }
kill "$x11_pid"
wait "$x11_pid" 2>/dev/null || true
echo "X11 window's client area at $RX,$RY"

start_weston

# WAYLAND_DEBUG logs every request the program makes of the compositor.
(cd "$work/app" && QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client exec ./uzhimchik 2>"$work/protocol.log") &
pids+=($!)
wait_for 60 find_client || { echo "the Wayland window did not appear"; exit 1; }
echo "Wayland window's client area at $CX,$CY"
app_id=$(basename "$entry" .desktop)
grep -q "xdg_toplevel@[0-9]*\.set_app_id(\"$app_id\")" "$work/protocol.log" ||
    { echo "the window's application id is not $app_id:"; grep set_app_id "$work/protocol.log"; exit 1; }
[[ $(sed -n 's/^Icon=//p' "$entry") == "$app_id" ]] || { echo "the entry's icon is not $app_id"; exit 1; }
echo "the window's application id is $app_id, the desktop entry's name and icon"
# Weston places a new window where it likes; the title bar, which Qt draws on Wayland,
# carries it to where the drags expect it.
place_window 600 300

# The menu bar (19 pixels), the client area and the status line (20 pixels): all of it.
# The pointer goes out of the way first; Weston draws it into the screen.
xdotool mousemove 5 1000
same_as_x11() {
    screenshot "$work/wayland.png" &&
        "$probe" same "$work/wayland.png" "$CX" $((CY - 19)) "$work/x11.png" "$RX" $((RY - 19)) \
            613 488 >"$work/same.txt" 2>&1
}
wait_for 20 same_as_x11 ||
    { cat "$work/same.txt"; echo "the Wayland window's contents differ from the X11 window's"; exit 1; }
echo "the window's contents are the X11 window's, pixel for pixel"

# Finished pictures only: a picture being written is a hidden temporary until it is complete.
filed() { find "$work/app" -path '*/Pic*/*' -type f ! -name '.*' | sort; }
filed_count_is() { (($(filed | wc -l) == $1)); }
log_lines() { wc -l <"$work/protocol.log"; }
since() { tail -n +$(($1 + 1)) "$work/protocol.log"; }

# drop COUNT X Y CHECK FILE...: drags FILEs onto client point (X, Y) (see `drag`) and waits
# until COUNT pictures are filed in all. Qt gives up reading a drop from its source after
# a second, and says so: on a machine that busy the drag is made once more.
drop() {
    local count=$1 mark try
    shift
    for try in 1 2; do
        mark=$(log_lines)
        drag "$@"
        wait_for 30 filed_count_is "$count" && return 0
        since "$mark" | grep -q "timeout reading from pipe" && ((try == 1)) || break
        echo "Qt timed out reading the drop from the drag source: once more"
    done
    echo "expected $count filed pictures:"
    filed
    since "$mark" | grep -E "wl_data_(offer|device)|QWayland" | tail -20
    return 1
}
check_size() {  # check_size FILE WIDTH HEIGHT
    local size
    size=$("$probe" size "$1")
    echo "$1: $size"
    [[ $size == "$2 $3" ]] || { echo "expected $2 $3"; return 1; }
}

# "800 х 600" (left 12, top 192, 169 × 24): onto a free part right of its caption, and
# the box must take the drag-over colour (255, 240, 120) while the photo is over it.
hover_colour_is() {
    screenshot "$work/hover.png"
    colour=$("$probe" pixel "$work/hover.png" $((CX + 170)) $((CY + 196)))
    [[ $colour == "$1" ]]
}
hover_check() {
    local colour
    wait_for 20 hover_colour_is fff078 || { echo "the target under the drag is #$colour"; return 1; }
    echo "the target under the drag is #$colour"
}
drop 1 150 204 hover_check "$work/in/photo.jpg"
check_size "$(filed)" 800 533

# Three files at once onto "400 х 300" (left 12, top 140, 133 × 24).
before=$(filed)
drop 4 120 152 true "$work/in/один.jpg" "$work/in/два.png" "$work/in/три.jpg"
mapfile -t outputs < <(comm -13 <(echo "$before") <(filed))
((${#outputs[@]} == 3))
for output in "${outputs[@]}"; do check_size "$output" 400 267; done
echo "every real drop on Wayland was filed"

# The busy pointer the drops showed stands still. Qt's Wayland client animates a themed one
# by frame callbacks on the pointer's surface, and one that comes after the animation's
# timer frees the callback it runs in: under load the program died of it during a drop.
surfaces=$(grep -o 'set_cursor([0-9]*, wl_surface@[0-9]*' "$work/protocol.log" | sed 's/.*@//' |
    sort -u | paste -sd'|')
[[ -n $surfaces ]] || { echo "the window never set the pointer"; exit 1; }
cursor_frames=$(grep -cE "wl_surface@($surfaces)\.frame\(" "$work/protocol.log" || true)
echo "the pointer's surface asked for $cursor_frames frames"
((cursor_frames == 0)) || { echo "the busy pointer is animated by frame callbacks"; exit 1; }

# The status line (client rows 449 to 468) now names the last file written: text, and not
# the text it had at start-up.
screenshot "$work/status.png"
dark=$("$probe" dark "$work/status.png" "$CX" $((CY + 449)) 613 20)
echo "the status line holds $dark dark points"
((dark > 100)) || { echo "the status line is empty"; exit 1; }
! "$probe" same "$work/status.png" "$CX" $((CY + 449)) "$work/wayland.png" "$CX" $((CY + 449)) \
    613 20 >/dev/null 2>&1 || { echo "the status line still says what it said at start-up"; exit 1; }

# A file that is not a picture is named in a message box: on Wayland a window of its own,
# which has the keyboard, so that Enter closes it. Wayland reuses the numbers of objects
# that are gone, so each box is looked for in the log written after its cause.
echo "не рисунок" >"$work/in/заметка.txt"
main_window=$(grep -o 'xdg_toplevel@[0-9]*\.set_app_id' "$work/protocol.log" | head -1 | tr -dc 0-9)
# surface_of TOPLEVEL FROM: our wl_surface shown as xdg_toplevel TOPLEVEL, made after line FROM.
surface_of() {
    local xdg
    xdg=$(since "$2" | grep -o "xdg_surface@[0-9]*\.get_toplevel(new id xdg_toplevel@$1)" | tail -1 |
        cut -d. -f1 | tr -dc 0-9)
    since "$2" | grep -o "get_xdg_surface(new id xdg_surface@$xdg, wl_surface@[0-9]*" | tail -1 |
        sed 's/.*wl_surface@//'
}
main_surface=$(surface_of "$main_window" 0)
# has_keyboard SURFACE: the compositor's last word on our keyboard gave it to SURFACE, so
# that keys pressed from now on go there.
has_keyboard() {
    grep -o 'wl_keyboard@[0-9]*\.\(enter([0-9]*, wl_surface@[0-9]*\|leave\)' "$work/protocol.log" |
        tail -1 | grep -q "wl_surface@$1\$"
}
box_since() {  # box_since LINE: sets `box` to a window other than ours titled after LINE
    box=$(since "$1" | grep -o 'xdg_toplevel@[0-9]*\.set_title' | tr -dc '0-9\n' |
        grep -vx "$main_window" | tail -1)
    [[ -n $box ]]
}
closed_since() { since "$1" | grep -q "xdg_toplevel@$box\.destroy()"; }
# expect_box WHAT: a box comes up after line `mark` and Enter closes it.
expect_box() {
    wait_for 30 box_since "$mark" || { echo "no box came up for $1"; return 1; }
    echo "$1: a box, window $box beside the main window $main_window"
    local surface
    surface=$(surface_of "$box" "$mark")
    wait_for 30 has_keyboard "$surface" || { echo "the box for $1 did not get the keyboard"; return 1; }
    mark=$(log_lines)
    xdotool key Return
    wait_for 30 closed_since "$mark" || { echo "Enter did not close the box for $1"; return 1; }
    echo "Enter closed it"
}
mark=$(log_lines)
drag 150 204 true "$work/in/заметка.txt"
if ! wait_for 10 box_since "$mark" && since "$mark" | grep -q "timeout reading from pipe"; then
    echo "Qt timed out reading the drop from the drag source: once more"
    mark=$(log_lines)
    drag 150 204 true "$work/in/заметка.txt"
fi
expect_box "a dropped text file"
((${#outputs[@]} == 3)) && filed_count_is 4 || { echo "the refused file was filed"; exit 1; }

# The keyboard reaches the menu bar: F10, then Enter on its first command, "Справка". A
# click on the bare client area first gives the window the keyboard again.
mark=$(log_lines)
xdotool mousemove $((CX + 450)) $((CY + 250)) click 1
wait_for 30 has_keyboard "$main_surface" || { echo "a click did not give the window the keyboard"; exit 1; }
xdotool key F10 Return
expect_box "F10 and Enter"
