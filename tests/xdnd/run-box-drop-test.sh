#!/bin/bash
# Real XDND drags from a GTK program onto the window while one of its message boxes is shown,
# under an X server (run it inside xvfb-run): the summary at the end of a batch, and the
# "Занято" warning of a re-save. Each drag is taken and ends while the box is shown; its drop
# waits for the box and is filed once the box is closed.
# Usage: run-box-drop-test.sh PATH/TO/uzhimchik
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

mkdir -p "$work/in"
a="$work/in/a.png" b="$work/in/b.png" c="$work/in/c.png" bad="$work/in/заметки.txt"
echo "не рисунок" >"$bad"
for picture in "$a" "$b" "$c"; do make_picture "$picture" 640 480; done
start_program

# The window of a box the program shows, besides its main window; both bear its title. Only
# once it is on the screen: Qt names a window before it maps it, and the focus cannot go to
# a window that is not mapped.
find_box() {
    BOX=$(xdotool search --onlyvisible --name '^(Ужимчик|Занято)$' | grep -vx "$window" | head -1)
    [[ -n $BOX ]]
}
box_gone() { ! find_box; }
close_box() {
    xdotool windowfocus --sync "$BOX" key Return
    wait_for 20 box_gone || { echo "the box stayed"; return 1; }
}
# The box stays until the test closes it, so a drag that waited for it would not end at all:
# one that ended while the box is still shown was taken without waiting.
check_ended_under_box() {
    echo "drag-end $ENDED_MS ms after the release ($1)"
    find_box || { echo "the box went before the drag ended"; return 1; }
}
newest() { ls -t "$work"/app/Pic*/* | head -1; }

# A batch with a file that is not a picture onto "800 х 600" (12, 192, 169 x 24): one
# picture filed, and the summary names the other.
drag "$bad" 150 204 "$a"
wait_for 20 find_box || { echo "no summary was shown"; exit 1; }
wait_for 20 filed_at_least 1
echo "summary shown, $(filed) filed"
# Onto the caption of "160 х 120" (12, 62), above the box.
drag "$b" 30 72
check_ended_under_box "a drop while the summary is shown"
sleep 0.5
(($(filed) == 1)) || { echo "the drop ran while the summary was shown"; exit 1; }
close_box
wait_for 20 filed_at_least 2 || { echo "the drop made while the summary was shown is lost"; exit 1; }
check_size "$(newest)" 160 120

# A press on a target writes the held picture again under its name in the program's folder;
# a file of that name put there by someone else gets the "Занято" warning.
cp "$(newest)" "$work/app/"
xdotool mousemove $((CX + 100)) $((CY + 150)) click 1  # "400 х 300" (12, 140, 133 x 24)
wait_for 30 find_box || { echo "no Занято warning was shown"; exit 1; }
echo "Занято shown: $(xdotool getwindowname "$BOX")"
# Onto the caption of "120 х 90" (12, 36).
drag "$c" 30 46
check_ended_under_box "a drop while Занято is shown"
sleep 0.5
(($(filed) == 2)) || { echo "the drop ran while Занято was shown"; exit 1; }
close_box
wait_for 20 filed_at_least 3 || { echo "the drop made while Занято was shown is lost"; exit 1; }
check_size "$(newest)" 120 90
echo "drops made while a box was shown were taken and filed once it closed"
