#!/bin/bash
# Draws docs/screenshot-transparency.png: a translucent logo (a soft shadow, a half-clear
# band, a hard edge on a clear ground) converted by the program onto "400 х 300" as PNG,
# GIF and JPG, each shown over a checkerboard, so that what stays transparent shows it.
# Usage: docs/make-transparency-shot.sh build/app/uzhimchik   (needs no display)
set -euo pipefail
program=$(realpath "$1")
docs=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app"
cp "$program" "$work/app/uzhimchik"

# The logo: a blurred dark shadow, an opaque red disc over it, a blue band at half alpha.
convert -size 800x600 xc:none \
    -fill 'rgba(0,0,0,0.6)' -draw 'circle 430,330 430,90' -blur 0x24 \
    -fill 'rgb(200,30,20)' -draw 'circle 400,300 400,80' \
    -fill 'rgba(20,40,220,0.5)' -draw 'rectangle 0,250 800,350' \
    "$work/logo.png"

tiles=()
for format in png gif jpg; do
    written=$(cd "$work/app" && ./uzhimchik --target 6 --format "$format" "$work/logo.png")
    convert -size 400x300 pattern:checkerboard "$written" -composite \
        -gravity south -background white -splice 0x28 -font DejaVu-Sans -pointsize 18 \
        -annotate +0+4 "${format^^}" "$work/tile-$format.png"
    tiles+=("$work/tile-$format.png")
done
convert "${tiles[@]}" -bordercolor white -border 8 +append "$docs/screenshot-transparency.png"
echo "wrote $docs/screenshot-transparency.png"
