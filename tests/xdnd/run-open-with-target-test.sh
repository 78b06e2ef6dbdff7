#!/bin/bash
# A picture opened from the command line, as Open With hands it over, waits for its target,
# driven with the real mouse and keyboard under an X server (run it inside xvfb-run):
# - auto-save on: the first press on a target files it at that size as a drop there would,
#   and Space or Enter on a focused target re-save it beside the program; the home-page
#   command hands the page to the desktop's opener;
# - auto-save off: Space on a focused target marks it and offers the file's own name,
#   selected, which Enter saves; a real drag of the same file then offers the next free
#   auto-name, which Enter saves too.
# Usage: run-open-with-target-test.sh PATH/TO/uzhimchik
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

mkdir -p "$work/in" "$work/tools"
photo="$work/in/photo.png"
make_picture "$photo" 1024 768
# The desktop's opener, which records what it is handed.
cat >"$work/tools/xdg-open" <<SH
#!/bin/sh
echo "\$@" >>"$work/opened"
SH
chmod +x "$work/tools/xdg-open"
export PATH="$work/tools:$PATH"

# Client-area points of the targets (left 12; top and width from the layout), near their
# right ends, beside the captions.
beside() {  # beside TOP WIDTH: prints a client point inside that target, right of its caption
    echo $((12 + $2 - 8)) $(($1 + 12))
}
filed_picture() { find "$work/app" -path '*/Pic*/*' -type f ! -name '.*' "$@"; }
sized() { [[ -f $1 ]] && [[ $("$here/window_probe.py" size "$1" 2>/dev/null) == "$2 $3" ]]; }

echo "--- auto-save on"
start_program "$photo"
xdotool windowfocus --sync "$window"
sleep 0.3
read -r px py < <(beside 192 169)  # "800 х 600"
xdotool mousemove $((CX + px)) $((CY + py)) click 1
wait_for 20 filed_at_least 1 || { echo "the first press filed nothing"; exit 1; }
first=$(filed_picture)
check_size "$first" 800 600
name=$(basename "$first" .JPG)
# Tab reaches the first target of the tab order, "1152 х 864": Space re-saves there beside
# the program; the next Tab and Enter re-save at 800 х 600 over that own file.
xdotool key Tab space
wait_for 20 sized "$work/app/$name.JPG" 1152 864 || { echo "Space on a target re-saved nothing"; exit 1; }
echo "Space re-saved $name.JPG at 1152 × 864"
xdotool key Tab Return
wait_for 20 sized "$work/app/$name.JPG" 800 600 || { echo "Enter on a target re-saved nothing"; exit 1; }
echo "Enter re-saved $name.JPG at 800 × 600"
(($(filed) == 1)) || { echo "a re-save filed a picture"; exit 1; }
# F10 opens the menu on "Справка"; two steps right is the home page.
xdotool key F10 Right Right Return
wait_for 10 test -s "$work/opened" || { echo "the home page was not handed over"; exit 1; }
echo "handed to the opener: $(cat "$work/opened")"
[[ $(cat "$work/opened") == "https://example.org/uzhimchik/" ]]
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true

echo "--- auto-save off"
rm -rf "$work/app"
start_program "$photo"
xdotool windowfocus --sync "$window"
sleep 0.3
# The window opens with the focus on the switch: Space clears it, and the save button and
# the name field come before the targets in the tab order.
xdotool key space
sleep 0.3
xdotool key Tab Tab Tab space
sleep 1
(($(filed) == 0)) || { echo "the first press with auto-save off wrote: $(filed_picture)"; exit 1; }
xdotool key Return
wait_for 20 filed_at_least 1 || { echo "Enter saved nothing"; exit 1; }
check_size "$(filed_picture -name photo.JPG)" 1152 864
echo "Enter saved the offered name photo.JPG"
read -r px py < <(beside 140 133)  # "400 х 300"
# The window takes the drop as work before the drag ends, and Enter in the name field waits
# behind it: the key saves the name the drop offers, however soon it comes.
drag "$photo" "$px" "$py"
xdotool key Return
wait_for 20 filed_at_least 2 || { echo "Enter after the drop saved nothing"; exit 1; }
second=$(filed_picture ! -name photo.JPG)
check_size "$second" 400 300
[[ $(basename "$second") =~ ^[0-9]+(-[0-9]+)?\.JPG$ ]] ||
    { echo "the drop offered $(basename "$second"), not an auto-name"; exit 1; }
echo "an opened picture waited for its target; keys on targets pressed them"
