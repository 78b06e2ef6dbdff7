#!/bin/bash
# Open With, as the desktop does it: the desktop entry launched with two pictures (its Exec
# line expanded by GLib's launcher), under an X server (run it inside xvfb-run). The
# program must start once for both pictures given, its window showing the last of them in
# its preview, and write nothing.
# Usage: run-open-with-test.sh PATH/TO/uzhimchik PATH/TO/org.example.uzhimchik.desktop
set -euo pipefail
program=$1
entry=$2
work=$(mktemp -d)
cleanup() {
    # Every window the launch opened, by its process.
    for window in $(xdotool search --name '^Ужимчик$' 2>/dev/null); do
        kill "$(xdotool getwindowpid "$window")" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# The launcher finds the program on PATH, as an installed copy is found.
mkdir -p "$work/bin" "$work/in"
cp "$program" "$work/bin/uzhimchik"
export PATH="$work/bin:$PATH"
picture="$work/in/мой рисунок.png"
convert -size 640x480 'xc:rgb(48,128,192)' "$picture"
convert -size 640x480 'xc:rgb(200,40,40)' "$work/in/first.png"

cd "$work/bin"
gio launch "$entry" "$work/in/first.png" "$picture"
window=$(timeout 60 xdotool search --sync --name '^Ужимчик$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"
menu_bar=$((HEIGHT - 449))

# The middle of the preview area, (482, 98) of the client area, once the window has
# painted it; a generous watchdog, not a wait for a fixed time.
seen=
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
    import -window "$window" "$work/shot.png" 2>/dev/null || true
    seen=$(convert "$work/shot.png" -format "%[pixel:p{482,$((98 + menu_bar))}]" info: 2>/dev/null || true)
    [[ $seen == "srgb(48,128,192)" ]] && break
    sleep 0.1
done
echo "the middle of the preview shows $seen"
[[ $seen == "srgb(48,128,192)" ]] || { echo "the preview does not show the picture"; exit 1; }
# One program for the whole selection, as a file manager's Open With hands it over.
windows=$(xdotool search --name '^Ужимчик$' | wc -l)
[[ $windows == 1 ]] || { echo "$windows windows opened, not one"; exit 1; }
# Loading is all it does: start-up makes the dated folder, and nothing goes into it.
leftovers=$(find "$work/bin" -type f ! -name uzhimchik)
[[ -z $leftovers ]] || { echo "opening wrote: $leftovers"; exit 1; }
echo "the desktop's Open With showed the picture"
