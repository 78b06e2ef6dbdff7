#!/bin/sh
# Times the peer commands that a drop is measured against, on the test files of
# bench/micro_files.cpp, making those files first when they are missing: a 5472 × 3648
# photo-like picture as baseline and progressive JPEG (quality 90), and a 6000 × 4000 PNG.
# Uses hyperfine when installed, else a loop of /usr/bin/time. Then run the micro-benchmarks
# on the same files with UZH_BENCH_FILES=FOLDER bench/run-bench.sh BUILD --benchmark_filter='File|Drop'.
# Usage: compare-peers.sh [folder] (default /tmp/uzh-peers)
set -eu
dir=${1:-/tmp/uzh-peers}
runs=${RUNS:-10}
mkdir -p "$dir"
cd "$dir"

if [ ! -f base.jpg ] || [ ! -f prog.jpg ]; then
    convert -size 684x456 -seed 7 plasma:fractal -resize 800% -attenuate 0.4 +noise Gaussian \
        ppm:photo.ppm
    cjpeg -quality 90 photo.ppm > base.jpg
    cjpeg -quality 90 -progressive photo.ppm > prog.jpg
    rm -f photo.ppm
fi
[ -f big.png ] || convert -size 750x500 -seed 3 plasma:fractal -resize 800% -attenuate 0.3 \
    +noise Gaussian png24:big.png

time_it() {
    if command -v hyperfine > /dev/null; then
        hyperfine -N -w 2 -r "$runs" --style basic "$1" 2>&1 | grep -E 'Time|Range'
    else
        i=0
        while [ $i -lt "$runs" ]; do
            /usr/bin/time -f '%e s elapsed, %U s user' sh -c "$1" 2>&1 > /dev/null
            i=$((i + 1))
        done
    fi
}

peer() {
    echo "== $1"
    time_it "$2"
}

for f in base prog; do
    peer "$f.jpg onto 800 x 600, djpeg 1/4 | cjpeg" \
        "sh -c 'djpeg -scale 1/4 $f.jpg | cjpeg -quality 75 > out1.jpg'"
    peer "$f.jpg onto 800 x 600, vipsthumbnail" \
        "vipsthumbnail $f.jpg -s 800x600 -o $dir/out2.jpg[Q=75]"
    peer "$f.jpg keeping its size, djpeg | cjpeg" \
        "sh -c 'djpeg $f.jpg | cjpeg -quality 75 > out3.jpg'"
done
peer "big.png onto 800 x 600 as PNG, vips thumbnail" \
    "vips thumbnail big.png $dir/out4.png 800 --height 600"
peer "big.png onto 800 x 600 as GIF, vips thumbnail" \
    "vips thumbnail big.png $dir/out5.gif 800 --height 600"
peer "big.png decoded, vips copy" "vips copy big.png $dir/out6.v"
rm -f out1.jpg out2.jpg out3.jpg out4.png out5.gif out6.v
