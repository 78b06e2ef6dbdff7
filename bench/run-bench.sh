#!/bin/sh
# `make bench`: drops pictures that this script makes onto the real window (uzhimchik-bench)
# and does the same work with standalone tools, whole process, then prints each figure
# beside its peer's with the ratio and the limit it is held to. Medians of RUNS runs (7).
#
#   run-bench.sh [build-folder]                  the drops and the comparison
#   run-bench.sh [build-folder] micro [flags...] the micro-benchmarks, 5 repetitions each
#
# Needs cjpeg/djpeg (libjpeg-turbo-progs), vips and vipsthumbnail (libvips-tools),
# hyperfine and jq. The pictures stay in BUILD/bench-pictures, the raw results in
# BUILD/bench-results.
set -eu
build=$(cd "${1:-build}" && pwd)
[ $# -gt 0 ] && shift
if [ "${1:-}" = micro ]; then
    shift
    exec "$build/bench/uzhimchik-microbench" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true "$@"
fi
runs=${RUNS:-7}
bench=$build/bench/uzhimchik-bench
pictures=$build/bench-pictures
results=$build/bench-results
mkdir -p "$pictures" "$results"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM

# A 20 MP photo as a baseline and a progressive JPEG (cjpeg), a 24 MP one as PNG (ours).
if [ ! -f "$pictures/progressive.jpg" ]; then
    "$build/bench/uzhimchik-bench-pictures" "$pictures"
    cjpeg -quality 90 -outfile "$pictures/baseline.jpg" "$pictures/photo-20mp.ppm"
    cjpeg -quality 90 -progressive -outfile "$pictures/progressive.jpg" "$pictures/photo-20mp.ppm"
    rm "$pictures/photo-20mp.ppm"
fi
baseline=$pictures/baseline.jpg
progressive=$pictures/progressive.jpg
png=$pictures/photo-24mp.png

# ours NAME BENCH-ARGS...: the median per-drop total, in ms.
ours() {
    name=$1
    shift
    "$bench" --repeat "$runs" "$@" >"$results/$name.tsv" 2>"$results/$name.err"
    awk -F'\t' '$1 == "median" { print $3 }' "$results/$name.tsv"
}

# peer NAME COMMAND: the median whole-process time of the command, in ms.
peer() {
    hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$results/$1.json" "$2" \
        >/dev/null 2>"$results/$1.err"
    jq '.results[0].median * 1000' "$results/$1.json"
}

# The rise of the peak resident size over the idle window for one drop, in MB.
memory() {
    "$bench" "$@" 2>&1 >/dev/null | awk '/^VmHWM/ { printf "%.1f", $(NF - 1) / 1024 }'
}

row() {
    awk -v what="$1" -v a="$2" -v b="$3" -v limit="$4" 'BEGIN {
        r = a / b
        printf "%-52s %9.1f %9.1f %6.2f  %s %s\n", what, a, b, r, r <= limit ? "<=" : "> ", limit
    }'
}

printf '%-52s %9s %9s %6s  %s\n' "figure (ms)" "ours" "peer" "ratio" "limit"
for kind in baseline progressive; do
    eval file=\$$kind
    drop=$(ours "$kind-800x600-jpg" "$file")
    scaled=$(peer "$kind-djpeg-quarter" "sh -c 'djpeg -scale 1/4 $file | cjpeg -quality 75 > $scratch/out.jpg'")
    thumb=$(peer "$kind-vipsthumbnail" "vipsthumbnail $file -s 800x600 -o $scratch/thumb.jpg[Q=75]")
    row "$kind JPEG onto 800 x 600 vs djpeg 1/4 | cjpeg" "$drop" "$scaled" 1.1
    row "$kind JPEG onto 800 x 600 vs vipsthumbnail" "$drop" "$thumb" 0.8
    kept=$(ours "$kind-keep-jpg" --target 1 "$file")
    full=$(peer "$kind-djpeg-full" "sh -c 'djpeg $file | cjpeg -quality 75 > $scratch/out.jpg'")
    row "$kind JPEG, keep size vs djpeg | cjpeg" "$kept" "$full" 1.2
done
for format in png gif; do
    drop=$(ours "png-800x600-$format" --format "$format" "$png")
    thumb=$(peer "png-vips-$format" "vips thumbnail $png $scratch/out.$format 800 --height 600")
    row "6000 x 4000 PNG onto 800 x 600 as $format vs vips" "$drop" "$thumb" 0.8
done
for kind in baseline progressive; do
    eval file=\$$kind
    printf '%-52s %9s MB above idle (limit 64)\n' "peak memory, $kind JPEG onto 800 x 600" \
        "$(memory "$file")"
done

# The JPEG drops against in-process peers (Pillow, libvips), rotated in one run.
echo
"$(dirname "$0")/jpeg-peers.sh" "$build"

# A batch of photos on 8 and 2 cores, beside xargs -P vipsthumbnail and a Pillow pool.
echo
"$(dirname "$0")/batch-peers.sh" "$build"
