#!/bin/sh
# The hard cases: each file dropped once in a process of its own onto the smallest box and
# onto the keep-size target, as JPG. Prints every drop's total time and its peak memory
# above idle (VmHWM), slowest first. The files are made by uzhimchik-bench-hard-cases, and
# camera-like frames of 100, 150 and 268 MP by uzhimchik-bench-pictures and cjpeg.
#
#   run-hard-cases.sh [build-folder]
set -eu
build=$(cd "${1:-build}" && pwd)
bench=$build/bench/uzhimchik-bench
cases=$build/bench-hard-cases
mkdir -p "$cases"
[ -f "$cases/largest.png" ] || "$build/bench/uzhimchik-bench-hard-cases" "$cases"
[ -p "$cases/pipe.jpg" ] || mkfifo "$cases/pipe.jpg"
for size in 11552x8664 14204x10652 16384x16384; do
    frame=$cases/camera-$size.jpg
    [ -f "$frame" ] && continue
    "$build/bench/uzhimchik-bench-pictures" --ppm "${size%x*}" "${size#*x}" "$cases/frame.ppm"
    cjpeg -quality 90 "$cases/frame.ppm" >"$frame"
    rm -f "$cases/frame.ppm"
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM

export QT_QPA_PLATFORM=offscreen
echo "cores: $(nproc)"
for file in "$cases"/*; do
    for target in 11 1; do
        out=$scratch/out
        # A generous watchdog against a hang; the time is the drop's own.
        if ! timeout 120 "$bench" --target "$target" --program-folder "$scratch" "$file" \
            >"$out" 2>"$out.err"; then
            echo "FAILED $(basename "$file") target $target" >&2
            continue
        fi
        total=$(awk -F'\t' '$1 == "median" { print $3 }' "$out")
        rise=$(sed -n 's/.*rise \([0-9]*\) kB.*/\1/p' "$out.err")
        refusal=$(sed -n 's/^message box: //p' "$out.err" | head -n 1 | cut -c1-70)
        printf '%s\t%s\t%s\t%s\t%s\n' "$total" "$((rise / 1024))" "$target" \
            "$(basename "$file")" "${refusal:-filed}"
    done
    rm -rf "$scratch"/Pic*
done | sort -t "$(printf '\t')" -k1,1 -g -r | {
    printf 'total_ms\tpeak_above_idle_MB\ttarget\tfile\tresult\n'
    cat
}
