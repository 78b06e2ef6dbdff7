#!/bin/bash
# Every format the program reads, each converted by a process of its own: the libraries
# and Qt plugins that load on first use (libheif, Qt's image plugins) must still be found
# by a program that has just started. Usage: run-every-format-test.sh PATH/TO/uzhimchik
set -euo pipefail
# Without a terminal the converter would tell the desktop; nobody is there to see it.
unset DBUS_SESSION_BUS_ADDRESS
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/in"
cp "$program" "$work/app/uzhimchik"
cd "$work/in"
convert -size 96x64 gradient:'#3080c0-#c08030' source.png
convert source.png photo.jpg
convert source.png picture.gif
convert source.png -compress lzw scan.tif
convert source.png BMP3:old.bmp
convert source.png icon.ico
cwebp -quiet source.png -o web.webp
heif-enc -q 60 photo.jpg -o phone.heic >/dev/null
heif-enc -A photo.jpg -o phone.avif >/dev/null

failures=0
for file in source.png photo.jpg picture.gif scan.tif old.bmp icon.ico web.webp phone.heic \
    phone.avif; do
    status=0
    written=$(cd "$work/app" && ./uzhimchik --target 1 --format png "$work/in/$file" 2>"$work/err") ||
        status=$?
    seen=$(identify -format '%m %w %h' "$written" 2>&1) || true
    if [[ $status != 0 || $seen != "PNG 96 64" ]]; then
        echo "FAIL: $file: exit status $status, written «$written» ($seen): $(cat "$work/err")"
        failures=$((failures + 1))
    fi
done
[[ $failures == 0 ]] || { echo "$failures failed"; exit 1; }
echo "every format converted after a cold start"
