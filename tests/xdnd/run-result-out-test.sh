#!/bin/bash
# The written picture handed to programs that are not ours (GTK 3), under an X server (run it
# inside xvfb-run): dragged from the preview into a GTK drop target, which must receive the
# file's URI and the picture's bytes; dragged onto one of the window's own targets, which
# writes it again there as a press would; and copied with Ctrl+C, which a GTK clipboard
# reader must see as a file and as picture data. Then Ctrl+V pastes from a GTK clipboard
# owner: files, as a file manager copies them, and a PNG, as a screenshot tool offers it.
# Usage: run-result-out-test.sh PATH/TO/uzhimchik
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

mkdir -p "$work/in" "$work/received" "$work/clipboard"
photo="$work/in/отпуск.png"
make_picture "$photo" 1024 768
start_program

# A drop on "800 х 600" (left 12, top 192, 169 × 24), right of its caption, files the JPG.
drag "$photo" 150 204
wait_for 20 filed_at_least 1 || { echo "the drop was not filed:"; find "$work/app"; exit 1; }
written=$(find "$work/app" -path '*/Pic*/*' -type f ! -name '.*')
check_size "$written" 800 600
uri=$(/usr/bin/python3 -c 'import sys; from gi.repository import GLib; print(GLib.filename_to_uri(sys.argv[1], None))' "$written")

# press_preview_and_move X Y: presses on the preview (360, 12, 240 × 180 at most: its
# centre is inside) and moves in steps to the screen point (X, Y).
press_preview_and_move() {
    local px=$((CX + 480)) py=$((CY + 100)) step
    xdotool mousemove "$px" "$py" mousedown 1
    for step in 1 2 3 4 5 6 7 8 9 10 11 12; do
        xdotool mousemove $((px + ($1 - px) * step / 12)) $((py + ($2 - py) * step / 12))
        sleep 0.02
    done
}

# Out of the window into the GTK drop target.
coproc TARGET { exec /usr/bin/python3 "$here/drop_target.py" "$work/received"; }
pids+=($TARGET_PID)
expect "${TARGET[0]}" READY
read -r _ gx gy <<<"$REPLY"
press_preview_and_move "$gx" "$gy"
xdotool mousemove $((gx + 2)) "$gy"
# Released once the target has said it takes the drop: a release before that cancels it.
expect "${TARGET[0]}" OVER
xdotool mouseup 1
expect "${TARGET[0]}" OFFERED
echo "offered: ${REPLY#OFFERED }"
wanted=(text/uri-list image/png image/jpeg)
for type in "${wanted[@]}"; do
    [[ " ${REPLY#OFFERED } " == *" $type "* ]] || { echo "the drag did not offer $type"; exit 1; }
done
got_uri=
for _ in "${wanted[@]}"; do
    expect "${TARGET[0]}" ""
    echo "drop target: $REPLY"
    [[ $REPLY == URIS* ]] && got_uri=${REPLY#URIS }
done
expect "${TARGET[0]}" DROPPED
[[ $got_uri == "$uri" ]] || { echo "dropped URI '$got_uri', written '$uri'"; exit 1; }
cmp "$work/received/image-jpeg" "$written"
check_size "$work/received/image-png" 800 600
kill "$TARGET_PID"

# Onto the window's own "400 х 300" (left 12, top 140, 133 × 24): written again there under
# the same name in the program's folder, as a press writes it; nothing more is filed.
press_preview_and_move $((CX + 120)) $((CY + 152))
sleep 0.2
xdotool mouseup 1
resaved="$work/app/$(basename "$written")"
wait_for 10 test -f "$resaved" || { echo "no re-save:"; find "$work/app"; exit 1; }
check_size "$resaved" 400 300
(($(filed) == 1)) || { echo "the drag onto a target was filed as a drop"; exit 1; }

# Ctrl+C copies the last written picture: the re-save. The clipboard is read once the
# window owns it, which it takes when it gets to the key.
xdotool windowfocus --sync "$window" key ctrl+c
copied() {
    /usr/bin/python3 "$here/clipboard.py" read "$work/clipboard" >"$work/clipboard.txt" &&
        grep -q "^TEXT text/uri-list " "$work/clipboard.txt"
}
wait_for 20 copied || { echo "Ctrl+C put no file on the clipboard:"; cat "$work/clipboard.txt"; exit 1; }
cat "$work/clipboard.txt"
resaved_uri=$(/usr/bin/python3 -c 'import sys; from gi.repository import GLib; print(GLib.filename_to_uri(sys.argv[1], None))' "$resaved")
grep -qxF "TEXT text/uri-list $resaved_uri\\r\\n" "$work/clipboard.txt"
grep -qxF "TEXT x-special/gnome-copied-files copy\\n$resaved_uri" "$work/clipboard.txt"
cmp "$work/clipboard/image-jpeg" "$resaved"
check_size "$work/clipboard/image-png" 400 300
# paste_from OWNER-ARGS...: a GTK program owns the clipboard, and Ctrl+V pastes from it.
paste_from() {
    coproc OWNER { exec /usr/bin/python3 "$here/clipboard.py" "$@"; }
    pids+=($OWNER_PID)
    expect "${OWNER[0]}" OWNING
    xdotool windowfocus --sync "$window" key ctrl+v
}

# Files a file manager copied: a drop on the marked "800 х 600".
second="$work/in/second photo.png"
make_picture "$second" 640 480
paste_from own-files "$second"
wait_for 20 filed_at_least 2 || { echo "the pasted file was not filed:"; find "$work/app"; exit 1; }
kill "$OWNER_PID"
# A screenshot tool's picture: converted without a file, under an auto-name.
shot="$work/in/shot.png"
make_picture "$shot" 300 200
paste_from own-png "$shot"
wait_for 20 filed_at_least 3 || { echo "the pasted picture was not filed:"; find "$work/app"; exit 1; }
kill "$OWNER_PID"
mapfile -t outputs < <(ls -tr "$work"/app/Pic*/*)
check_size "${outputs[1]}" 800 600
check_size "${outputs[2]}" 800 533
echo "the result went out by drag and by clipboard, and files and a picture came in by paste"
