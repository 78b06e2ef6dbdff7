#!/bin/bash
# Closing the real window during a batch, under an X server (run it inside xvfb-run): the
# close asks "Обработка не закончена: осталось N файлов. Прервать?"; "Нет" goes on with
# every file, "Да" finishes the file in hand and ends; with nothing waiting the window closes
# at once; SIGTERM ends it as a close answered "Да". Nothing half-written is left.
# Usage: run-close-test.sh PATH/TO/uzhimchik
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# Noise pictures, which take a while to write as GIF: 14, and four more for each core, as
# the batch is written on every core at once and must still have files waiting once its
# first is filed.
count=$((14 + 4 * $(nproc)))
mkdir -p "$work/in"
files=()
for i in $(seq -w 1 14); do files+=("$work/in/шум $i.png"); done
/usr/bin/python3 - "${files[@]}" <<'PY'
import os
import sys
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib
width, height = 1200, 900
for path in sys.argv[1:]:
    noise = GLib.Bytes.new(os.urandom(width * height * 3))
    GdkPixbuf.Pixbuf.new_from_bytes(noise, GdkPixbuf.Colorspace.RGB, False, 8, width, height,
                                    width * 3).savev(path, "png", ["compression"], ["1"])
PY
for ((i = 15; i <= count; i++)); do
    cp "${files[$(((i - 1) % 14))]}" "$work/in/шум $i.png"
    files+=("$work/in/шум $i.png")
done

# The question's window once it can take the keyboard: Qt names a window before it maps it,
# and the focus cannot go to a window that is not yet on the screen.
find_box() {
    BOX=$(xdotool search --onlyvisible --name '^Ужимчик$' | grep -vx "$window" | head -1)
    [[ -n $BOX ]]
}
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
no_partial_files() {
    local left
    left=$(find "$work/app" -name '.*' -type f)
    [[ -z $left ]] || { echo "left behind: $left"; return 1; }
}
# run_batch: starts the program, chooses GIF and drops the files onto "keep the size"
# (12, 270, 262 x 38); returns once the first is filed.
run_batch() {
    rm -rf "$work/app"
    start_program
    xdotool mousemove $((CX + 6 + 72 + 27)) $((CY + 376 + 6 + 26)) click 1
    drag "${files[0]}" 270 290 "${files[@]:1}"
    wait_for 30 filed_at_least 1
}
# await_end: waits for the program to end and sets status to its exit status.
await_end() {
    wait_for 30 ended || { echo "the program did not end"; return 1; }
    status=0
    wait "$program_pid" || status=$?
}

# "Нет": every file is filed and the window stays; closed again with nothing waiting, it
# ends at once without a box.
run_batch
"$here/window_probe.py" close "$window"
wait_for 30 find_box || { echo "no question was asked"; exit 1; }
xdotool windowfocus --sync "$BOX" key Escape
wait_for 90 filed_at_least "$count" ||
    { echo "after Нет only $(filed) of $count were filed"; exit 1; }
! ended || { echo "the program ended after Нет"; exit 1; }
sleep 0.3
"$here/window_probe.py" close "$window"
await_end
echo "Нет: all $count filed; the close with nothing waiting ended the program with $status"
[[ $status == 0 ]] || exit 1

# "Да": the file in hand is finished, the rest forgotten.
run_batch
"$here/window_probe.py" close "$window"
wait_for 30 find_box || { echo "no question was asked"; exit 1; }
echo "asked: $(xdotool getwindowname "$BOX")"
xdotool windowfocus --sync "$BOX" key Return
await_end
echo "Да: $(filed) of $count filed, exit status $status"
[[ $status == 0 ]] || exit 1
(($(filed) < count)) || { echo "the batch went on after Да"; exit 1; }
no_partial_files

# SIGTERM: as a close answered "Да", with no question.
run_batch
kill -TERM "$program_pid"
await_end
echo "SIGTERM: $(filed) of $count filed, exit status $status"
[[ $status == 0 ]] || exit 1
(($(filed) < count)) || { echo "the batch went on after SIGTERM"; exit 1; }
no_partial_files
echo "a close asks while files wait, and SIGTERM ends the batch after its file"
