#!/bin/sh
# A batch of photos on several cores: 50 photos of 12 MP onto "800 x 600" as JPEG by our
# window (one drop of every file, through uzhimchik-bench), by the same window with one drop
# for each file in turn (the serial batch), by our command line (one process for all files,
# and eight processes of a share each), by `xargs -P` vipsthumbnail (a process a file) and
# by Pillow in a process pool; on 8 cores (GOAL_CORES_8, 0-7) and 2 (GOAL_CORES_2, 0,1)
# by taskset. Prints the median files a second of ROUNDS (3) rounds taken in turn, the peak
# memory of the largest process, the goal ratios, and our batch's peak for 50 photos of
# 20 MP beside the cap on what runs ahead.
#
#   batch-peers.sh [build-folder]
#
# Needs cjpeg (libjpeg-turbo-progs), vipsthumbnail (libvips-tools), python3-pil and GNU
# time. The pictures stay in BUILD/bench-pictures.
set -eu
build=$(cd "${1:-build}" && pwd)
rounds=${ROUNDS:-3}
cores8=${GOAL_CORES_8:-0-7}
cores2=${GOAL_CORES_2:-0,1}
count=50
bench=$build/bench/uzhimchik-bench
program=$build/app/uzhimchik
here=$(cd "$(dirname "$0")" && pwd)
pictures=$build/bench-pictures
mkdir -p "$pictures"
# Outputs and inputs in memory where there is a memory file system, so no driver waits for
# the disk.
scratch=$(mktemp -d -p "$( [ -d /dev/shm ] && echo /dev/shm || echo /tmp )")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM

# A 4000 x 3000 photo as a phone writes it (quality 92, 4:2:0), and a 5472 x 3648 one.
for size in "4000 3000 12" "5472 3648 20"; do
    set -- $size
    if [ ! -f "$pictures/batch-$3mp.jpg" ]; then
        "$build/bench/uzhimchik-bench-pictures" --ppm "$1" "$2" "$scratch/photo.ppm"
        cjpeg -quality 92 -sample 2x2 -outfile "$pictures/batch-$3mp.jpg" "$scratch/photo.ppm"
        rm "$scratch/photo.ppm"
    fi
    mkdir -p "$scratch/in$3"
    i=0
    while [ $i -lt $count ]; do
        i=$((i + 1))
        cp "$pictures/batch-$3mp.jpg" "$scratch/in$3/photo$(printf %02d $i).jpg"
    done
done
files12=$(ls "$scratch"/in12/*.jpg)

# fresh: an empty output folder for a run.
fresh() {
    rm -rf "$scratch/out"
    mkdir -p "$scratch/out"
}

# Each driver prints its files a second; `timed` runs a command under GNU time and prints
# the files a second from its elapsed time, leaving the peak in $scratch/peak (kB).
timed() {
    /usr/bin/time -f '%e %M' -o "$scratch/time" "$@" >/dev/null 2>"$scratch/err" ||
        { cat "$scratch/err" >&2; return 1; }
    read -r elapsed peak <"$scratch/time"
    echo "$peak" >"$scratch/peak"
    awk -v n=$count -v t="$elapsed" 'BEGIN { printf "%.2f\n", n / t }'
}

window_batch() {
    fresh
    taskset -c "$1" "$bench" --batch --program-folder "$scratch/out" $files12 2>"$scratch/err" |
        awk -F'\t' '$1 == "median" { print $3 }'
    awk '/^VmHWM/ { print $(NF - 4) }' "$scratch/err" >"$scratch/peak"
}
window_serial() {
    fresh
    taskset -c "$1" "$bench" --batch --one-by-one --program-folder "$scratch/out" $files12 \
        2>"$scratch/err" | awk -F'\t' '$1 == "median" { print $3 }'
    awk '/^VmHWM/ { print $(NF - 4) }' "$scratch/err" >"$scratch/peak"
}
# Our command line files beside itself: a copy of it in the output folder.
command_line() {
    fresh
    cp "$program" "$scratch/out/uzhimchik"
    timed taskset -c "$1" "$scratch/out/uzhimchik" --target 4 $files12
}
eight_processes() {
    fresh
    cp "$program" "$scratch/out/uzhimchik"
    timed taskset -c "$1" sh -c "ls $scratch/in12/*.jpg | xargs -P8 -n $(((count + 7) / 8)) \
        $scratch/out/uzhimchik --target 4"
}
vipsthumbnail_xargs() {
    fresh
    timed taskset -c "$1" sh -c "ls $scratch/in12/*.jpg | xargs -P$2 -n 1 \
        vipsthumbnail -s 800x600 -o '$scratch/out/%s.jpg[Q=75]'"
}
pillow_pool() {
    fresh
    timed taskset -c "$1" /usr/bin/python3 "$here/peer_pillow_pool.py" "$2" 800 600 \
        "$scratch/out" $files12
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

drivers="window_batch window_serial command_line eight_processes vipsthumbnail_xargs pillow_pool"
printf '%-44s %10s %12s\n' "50 x 12 MP JPEG onto 800 x 600" "files/s" "peak MB"
for cores in 8 2; do
    eval set=\$cores$cores
    for driver in $drivers; do
        : >"$scratch/$driver.rates"
        : >"$scratch/$driver.peaks"
    done
    round=0
    while [ $round -lt "$rounds" ]; do
        round=$((round + 1))
        for driver in $drivers; do
            $driver "$set" "$cores" >>"$scratch/$driver.rates"
            cat "$scratch/peak" >>"$scratch/$driver.peaks"
        done
    done
    for driver in $drivers; do
        rate=$(median <"$scratch/$driver.rates")
        peak=$(median <"$scratch/$driver.peaks")
        eval "rate_${driver}_$cores=$rate"
        printf '%-44s %10.1f %12.0f\n' "$driver, $cores cores" "$rate" "$(echo "$peak / 1024" | bc -l)"
    done
done

ratio() {
    awk -v a="$2" -v b="$3" -v goal="$4" -v what="$1" 'BEGIN {
        r = a / b
        printf "%-52s %6.2f  %s %s\n", what, r, (r >= goal ? ">=" : "< "), goal
    }'
}
echo
printf '%-52s %6s  %s\n' "goal" "ratio" "goal"
ratio "8 cores: window batch / xargs -P8 vipsthumbnail" "$rate_window_batch_8" \
    "$rate_vipsthumbnail_xargs_8" 2.5
ratio "8 cores: window batch / eight of our processes" "$rate_window_batch_8" \
    "$rate_eight_processes_8" 0.85
ratio "8 cores: command line / eight of our processes" "$rate_command_line_8" \
    "$rate_eight_processes_8" 0.85
ratio "2 cores: window batch / serial batch" "$rate_window_batch_2" "$rate_window_serial_2" 1.6
ratio "2 cores: window batch / xargs -P2 vipsthumbnail" "$rate_window_batch_2" \
    "$rate_vipsthumbnail_xargs_2" 2.5

# The batch's peak for 50 photos of 20 MP onto 800 x 600, on 8 cores, beside the cap. Said
# whatever the batch did: a run that stops here under `set -e` would print nothing at all.
fresh
cap=$(awk '/MemTotal/ { q = $2 / 4 / 1024; print q < 1024 ? q : 1024 }' /proc/meminfo)
if taskset -c "$cores8" "$bench" --batch --program-folder "$scratch/out" "$scratch"/in20/*.jpg \
    2>"$scratch/err" >/dev/null; then
    awk -v cap="$cap" -v n="$(ls "$scratch"/out/Pic*/* 2>/dev/null | wc -l)" '/^VmHWM/ {
        printf "\nbatch peak memory, 50 x 20 MP onto 800 x 600, 8 cores: %.0f MB (cap on what runs ahead %.0f MB; %d files written)\n", $(NF - 4) / 1024, cap, n
    }' "$scratch/err"
else
    status=$?
    echo
    echo "batch peak memory, 50 x 20 MP onto 800 x 600, 8 cores: the batch failed ($status):"
    tail -5 "$scratch/err"
    exit 1
fi
