#!/bin/bash
# The maximize button of the title bar Qt draws on Wayland. The window has a fixed size,
# yet Qt 6.4 draws the button and asks Weston to maximize it; Weston then ends the
# connection of a window that keeps its own size, and the program with it. A press must
# leave the program running, its window where and as it was.
# Usage: run-title-bar-test.sh PATH/TO/uzhimchik
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
probe=$here/screen_probe.py
source "$here/weston-session.sh"

mkdir -p "$work/app"
cp "$program" "$work/app/uzhimchik"
start_weston
(cd "$work/app" && QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client exec ./uzhimchik 2>"$work/protocol.log") &
program_pid=$!
pids+=($program_pid)
wait_for 60 find_client || { echo "the Wayland window did not appear"; exit 1; }
place_window 600 300
log_lines() { wc -l <"$work/protocol.log"; }
since() { tail -n +$(($1 + 1)) "$work/protocol.log"; }

# Weston draws the pointer into the screen: out of the way first, and gone from where
# place_window left it, over the top of the menu bar.
xdotool mousemove 5 1000
pointer_gone() {
    screenshot "$work/before.png" &&
        [[ $("$probe" pixel "$work/before.png" $((CX + 150)) $((CY - 18))) == efefef ]]
}
wait_for 10 pointer_gone || { echo "the pointer stays over the menu bar"; exit 1; }
# The maximize button: 576 points right of the client area's left edge, in the title bar.
mark=$(log_lines)
xdotool mousemove $((CX + 576)) $((CY - 34)) click 1
asked() { since "$mark" | grep -q 'xdg_toplevel@[0-9]*\.set_maximized()'; }
wait_for 10 asked || { echo "the press did not reach the maximize button"; exit 1; }
# Told the screen's size, the window asks to be normal again, and is told so.
normal_again() {
    since "$mark" | sed -n '/unset_maximized()/,$p' | grep -q 'xdg_toplevel@[0-9]*\.configure(0, 0,'
}
if ! wait_for 20 normal_again; then
    kill -0 "$program_pid" 2>/dev/null || echo "the program ended:"
    since "$mark" | grep -E 'error|maximized|configure' | tail -5
    exit 1
fi
kill -0 "$program_pid" || { echo "the program ended"; exit 1; }

same_as_before() {
    xdotool mousemove 6 1000 mousemove 5 1000 && find_client && [[ "$CX $CY" == "600 300" ]] && screenshot "$work/after.png" &&
        "$probe" same "$work/after.png" "$CX" $((CY - 19)) "$work/before.png" "$CX" $((CY - 19)) \
            613 488 >"$work/same.txt" 2>&1
}
wait_for 20 same_as_before ||
    { cat "$work/same.txt"; echo "the window is not as it was: client area at $CX,$CY"; exit 1; }
echo "a press on the maximize button left the window where and as it was"
