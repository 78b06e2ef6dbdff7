#!/bin/sh
# JPEG drops against their in-process peers, in one run: our drop benchmark (the real
# window, offscreen), Pillow (draft mode and the box filter) and libvips (thumbnail), each
# a resident process making DROPS drops of which the first two warm up, the three taken
# in turn with the order rotated from round to round. Prints the median per drop of each,
# the ratios ours / peer, the core count, and the peak memory of five drops.
#
#   jpeg-peers.sh [build-folder]        ROUNDS (3) rounds; CORES=0,1 runs on those cores
#
# Needs cjpeg, djpeg and jpegtran (libjpeg-turbo-progs), python3-pil and the libvips peer
# (libvips-dev). The pictures stay in BUILD/bench-pictures.
set -eu
build=$(cd "${1:-build}" && pwd)
rounds=${ROUNDS:-3}
drops=9
pictures=$build/bench-pictures
results=$build/bench-results
mkdir -p "$pictures" "$results"
# Outputs go to memory where there is a memory file system, so that no driver waits for the
# disk (our save syncs its file before renaming it into place).
scratch=$(mktemp -d -p "$( [ -d /dev/shm ] && echo /dev/shm || echo /tmp )")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM
pin=""
[ -n "${CORES:-}" ] && pin="taskset -c $CORES"

# A 5472 x 3648 photo (20 MP) as baseline, the same with a restart marker every MCU row,
# progressive, and progressive at quality 98 without subsampling (a large file); and the
# photo at half size (5 MP) as baseline.
if [ ! -f "$pictures/jpeg-5mp.jpg" ]; then
    "$build/bench/uzhimchik-bench-pictures" "$scratch"
    cjpeg -quality 90 -outfile "$pictures/jpeg-20mp.jpg" "$scratch/photo-20mp.ppm"
    jpegtran -restart 1 -outfile "$pictures/jpeg-20mp-restart.jpg" "$pictures/jpeg-20mp.jpg"
    cjpeg -quality 90 -progressive -outfile "$pictures/jpeg-20mp-progressive.jpg" \
        "$scratch/photo-20mp.ppm"
    cjpeg -quality 98 -sample 1x1 -progressive -outfile "$pictures/jpeg-20mp-progressive-q98.jpg" \
        "$scratch/photo-20mp.ppm"
    djpeg -scale 1/2 "$pictures/jpeg-20mp.jpg" | cjpeg -quality 90 >"$pictures/jpeg-5mp.jpg"
fi

# The median of the drops after the warm-up, from one number a line.
median() {
    tail -n +3 | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# driver NAME FILE TARGET WIDTH HEIGHT: the median per drop, in ms.
driver() {
    case $1 in
        ours) $pin "$build/bench/uzhimchik-bench" --repeat $drops --target "$3" \
            --program-folder "$scratch" "$2" 2>/dev/null |
            awk -F'\t' 'NR > 1 && $1 != "median" { print $11 }' | median ;;
        pillow) $pin /usr/bin/python3 "$(dirname "$0")/peer_pillow.py" "$4" "$5" $drops \
            "$scratch/pillow.jpg" "$2" | median ;;
        vips) $pin "$build/bench/uzhimchik-peer-vips" "$4" "$5" $drops "$scratch/vips.jpg" "$2" |
            median ;;
    esac
}

cases="jpeg-20mp:4 jpeg-20mp:8 jpeg-20mp-restart:4 jpeg-20mp-restart:8 \
jpeg-20mp-progressive:4 jpeg-20mp-progressive:8 jpeg-20mp-progressive-q98:4 \
jpeg-20mp-progressive-q98:8 jpeg-5mp:4"
: >"$results/jpeg-peers.tsv"
round=0
while [ $round -lt "$rounds" ]; do
    for c in $cases; do
        name=${c%:*}
        target=${c#*:}
        if [ "$target" = 4 ]; then box="800 600"; else box="240 180"; fi
        label=$(echo "$box" | tr ' ' x)
        case $(((round + ${#name}) % 3)) in
            0) order="ours pillow vips" ;;
            1) order="pillow vips ours" ;;
            *) order="vips ours pillow" ;;
        esac
        for d in $order; do
            # shellcheck disable=SC2086
            printf '%s\t%s\t%s\t%s\n' "$name" "$label" "$d" \
                "$(driver "$d" "$pictures/$name.jpg" "$target" $box)" >>"$results/jpeg-peers.tsv"
        done
    done
    round=$((round + 1))
done

cores=$(${pin:-env} nproc)
echo "JPEG drops, ms per drop (medians of $rounds rounds of $((drops - 2)) drops), $cores cores"
awk -F'\t' '
    { key = $1 " onto " $2; t[key, $3] = t[key, $3] " " $4; if (!(key in seen)) { seen[key] = 1; keys[++n] = key } }
    function med(list,   a, j, k, m, x) {
        m = split(list, a, " ")
        for (j = 1; j <= m; ++j) for (k = j + 1; k <= m; ++k) if (a[k] + 0 < a[j] + 0) { x = a[j]; a[j] = a[k]; a[k] = x }
        return (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    END {
        printf "%-44s %8s %8s %8s %8s %8s\n", "file onto box", "ours", "Pillow", "libvips", "/Pillow", "/libvips"
        for (i = 1; i <= n; ++i) {
            k = keys[i]; o = med(t[k, "ours"]); p = med(t[k, "pillow"]); v = med(t[k, "vips"])
            printf "%-44s %8.1f %8.1f %8.1f %8.2f %8.2f\n", k, o, p, v, o / p, o / v
        }
    }' "$results/jpeg-peers.tsv"
for name in jpeg-20mp jpeg-20mp-progressive; do
    $pin "$build/bench/uzhimchik-bench" --repeat 5 --program-folder "$scratch" \
        "$pictures/$name.jpg" 2>&1 >/dev/null |
        awk -v name="$name" '/^VmHWM/ { printf "peak memory above idle, five drops of %s onto 800 x 600: %.1f MB\n", name, $(NF - 1) / 1024 }'
done
