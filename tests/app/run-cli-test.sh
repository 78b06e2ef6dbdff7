#!/bin/bash
# The real program's command line, run from a folder of its own as a file manager starts
# it, with no display at all: help, version, bad arguments and conversions.
# Usage: run-cli-test.sh PATH/TO/uzhimchik VERSION
set -euo pipefail
program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/in"
cp "$program" "$work/app/uzhimchik"
cd "$work/app"
convert -size 1024x768 xc:'#3080c0' "$work/in/wide.png"
convert -size 600x900 xc:'#c08030' "$work/in/tall photo.jpg"
echo "not a picture" >"$work/in/bad.jpg"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# check STATUS OUT_LINES ERR_LINES OUT_PATTERN ERR_PATTERN ARGS...: runs the program with
# ARGS and compares its exit status, the number of lines on each stream (- for any), and
# an extended regular expression that some line of each stream must match ('' for none).
check() {
    local want=$1 out_lines=$2 err_lines=$3 out_pattern=$4 err_pattern=$5
    shift 5
    local status=0
    # The Qt platform asked for needs a display that is not there: the converter must not
    # use it.
    env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb \
        "$work/app/uzhimchik" "$@" \
        >"$work/out" 2>"$work/err" || status=$?
    local what="uzhimchik $*"
    [[ $status == "$want" ]] || fail "$what: exit status $status, not $want"
    local n
    n=$(wc -l <"$work/out")
    [[ $out_lines == - || $n == "$out_lines" ]] || fail "$what: $n lines on stdout, not $out_lines"
    n=$(wc -l <"$work/err")
    [[ $err_lines == - || $n == "$err_lines" ]] || fail "$what: $n lines on stderr, not $err_lines"
    [[ -z $out_pattern ]] || grep -qE -- "$out_pattern" "$work/out" ||
        fail "$what: no line of stdout matches $out_pattern"
    [[ -z $err_pattern ]] || grep -qE -- "$err_pattern" "$work/err" ||
        fail "$what: no line of stderr matches $err_pattern"
    echo "--- $what: status $status"
    cat "$work/out" "$work/err"
}

# check_picture FILE FORMAT WIDTH HEIGHT
check_picture() {
    local seen
    seen=$(identify -format '%m %w %h' "$1" 2>&1) || true
    [[ $seen == "$2 $3 $4" ]] || fail "$1: $seen, not $2 $3 $4"
}

check 0 - 0 '^Использование: uzhimchik \[ФАЙЛ\.\.\.\]$' '' --help
cp "$work/out" "$work/help"
check 0 - 0 '^  --target N ' '' -h
cmp -s "$work/out" "$work/help" || fail "-h and --help differ"
check 0 - 0 "^Ужимчик $version\$" '' --version
check 2 0 2 '' '^uzhimchik: --target: «12» — не номер полосы от 0 до 11$' --target 12 "$work/in/wide.png"
check 2 0 2 '' '^uzhimchik: неизвестный параметр «--bogus»$' --bogus "$work/in/wide.png"
check 2 0 2 '' '^uzhimchik: с --target нужно назвать хотя бы один файл$' --target 4
check 2 0 2 '' '«webp» — не формат' --target 4 --format webp "$work/in/wide.png"
check 2 0 2 '' '^Справка: uzhimchik --help$' --format png "$work/in/wide.png"
# Nothing above got as far as the window: no dated folder, no picture.
[[ -z $(find "$work/app" -mindepth 1 ! -name uzhimchik) ]] || fail "a refused command line left files"

# Three files, one of them not a picture, named relative to another folder than the
# program's, one with a space: two written into the program's dated folder, one refused.
cd "$work/in"
check 1 2 1 '/Pic[^/]*/[0-9]+\.PNG$' '^bad\.jpg: Не удалось открыть рисунок «bad\.jpg»: ' \
    --target 4 --format png wide.png bad.jpg "tall photo.jpg"
cd "$work/app"
mapfile -t written <"$work/out"
check_picture "${written[0]}" PNG 800 600
check_picture "${written[1]}" PNG 400 600
for file in "${written[@]}"; do
    [[ $file == "$work"/app/Pic*/* ]] || fail "$file is not filed beside the program"
done
[[ -z $(find "$work/in" -newer "$work/in/bad.jpg" -type f) ]] || fail "files were left where it ran"
check 0 1 0 '/Pic[^/]*/[0-9]+\.JPG$' '' --target 1 "$work/in/tall photo.jpg"
check_picture "$(head -1 "$work/out")" JPEG 600 900

# A folder gives its pictures, in name order, each on its own line; its sub-folder is named.
mkdir -p "$work/album/sub"
cp "$work/in/wide.png" "$work/album/photo 10.png"
cp "$work/in/tall photo.jpg" "$work/album/photo 9.jpg"
cp "$work/in/bad.jpg" "$work/album/photo 11.jpg"
check 1 2 2 '/Pic[^/]*/[0-9]+(-2)?\.JPG$' \
    "^$work/album/photo 11\.jpg: Не удалось открыть рисунок «photo 11\.jpg»: " --target 6 "$work/album"
grep -qxF "uzhimchik: В папке «album» не открыта вложенная папка «sub»" "$work/err" ||
    fail "the sub-folder was not named"
mapfile -t written <"$work/out"
check_picture "${written[0]}" JPEG 200 300
check_picture "${written[1]}" JPEG 400 300

[[ $failures == 0 ]] || { echo "$failures failed"; exit 1; }
echo "every command line did what it says"
