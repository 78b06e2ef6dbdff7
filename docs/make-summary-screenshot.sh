#!/bin/bash
# Draws docs/screenshot-long-summary.png: the summary a drop of 40 files that are not
# pictures ends with, on a screen 1000 pixels high, under Xvfb.
# Usage: xvfb-run -a -s "-noreset -screen 0 1280x1000x24" docs/make-summary-screenshot.sh build/app/uzhimchik
set -euo pipefail
program=$(realpath "$1")
docs=$(cd "$(dirname "$0")" && pwd)
here="$docs/../tests/xdnd"
source "$here/common.sh"

mkdir -p "$work/in"
files=()
for i in $(seq -w 1 40); do
    files+=("$work/in/отчёт за квартал $i.docx")
    echo "не рисунок" >"${files[-1]}"
done
start_program
drag "${files[0]}" 150 204 "${files[@]:1}"  # onto "800 х 600"
find_box() {
    BOX=$(xdotool search --name '^Ужимчик$' | grep -vx "$window" | head -1)
    [[ -n $BOX ]]
}
wait_for 20 find_box
sleep 0.5
import -window "$BOX" "$docs/screenshot-long-summary.png"
eval "$(xdotool getwindowgeometry --shell "$BOX")"
echo "wrote $docs/screenshot-long-summary.png: ${WIDTH} x ${HEIGHT} on a screen 1000 high"
