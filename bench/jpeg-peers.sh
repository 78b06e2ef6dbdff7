#!/bin/sh
# JPEG drops against their in-process peers, in one run: our drop benchmark (the real
# window, offscreen), Pillow (draft mode and the box filter) and libvips (thumbnail; on keep
# size what `vips copy` does), each a resident process making DROPS drops of which the first
# two warm up, the three taken in turn with the order rotated from round to round. Prints the
# median per drop of each, the ratios ours / peer, the core count, and the peak memory of
# five drops.
#
#   jpeg-peers.sh [build-folder]        ROUNDS (3) rounds; CORES=0,1 runs on those cores
#
# The goal rows (a name ending in @8 or @2) run every driver on GOAL_CORES_8 (0-7) or
# GOAL_CORES_2 (0,1) whatever CORES says, and also report the processor time (user and
# system) of each driver's process of DROPS drops, start-up included. GOALS_ONLY=1 runs
# only those.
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
# An 8000 x 6000 photo (48 MP) as baseline, and a 4000 x 3000 one (12 MP) as a phone writes
# it: quality 92, 4:2:0, an EXIF block saying it was held upright.
if [ ! -f "$pictures/jpeg-12mp-phone.jpg" ]; then
    "$build/bench/uzhimchik-bench-pictures" --ppm 8000 6000 "$scratch/photo-48mp.ppm"
    cjpeg -quality 90 -outfile "$pictures/jpeg-48mp.jpg" "$scratch/photo-48mp.ppm"
    rm "$scratch/photo-48mp.ppm"
    "$build/bench/uzhimchik-bench-pictures" --ppm 4000 3000 "$scratch/photo-12mp.ppm"
    cjpeg -quality 92 -sample 2x2 -outfile "$scratch/phone.jpg" "$scratch/photo-12mp.ppm"
    {
        printf '\377\330\377\341\000\042Exif\000\000II\052\000\010\000\000\000\001\000'
        printf '\022\001\003\000\001\000\000\000\006\000\000\000\000\000\000\000'
        tail -c +3 "$scratch/phone.jpg"
    } >"$pictures/jpeg-12mp-phone.jpg"
fi

# The median of the drops after the warm-up, from one number a line.
median() {
    tail -n +3 | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# driver NAME FILE TARGET WIDTH HEIGHT: the median per drop, in ms, with $run_pin; the
# processor seconds of the process go to $scratch/cpu.
driver() {
    case $1 in
        ours) $run_pin $cpu_time "$build/bench/uzhimchik-bench" --repeat $drops --target "$3" \
            --program-folder "$scratch" "$2" 2>/dev/null |
            awk -F'\t' 'NR > 1 && $1 != "median" { print $11 }' | median ;;
        pillow) $run_pin $cpu_time /usr/bin/python3 "$(dirname "$0")/peer_pillow.py" "$4" "$5" $drops \
            "$scratch/pillow.jpg" "$2" | median ;;
        # Keep size is `vips copy`: the file read in sequence and written again.
        vips) [ "$3" = 1 ] && set -- "$1" "$2" "$3" 0 0
            $run_pin $cpu_time "$build/bench/uzhimchik-peer-vips" "$4" "$5" $drops "$scratch/vips.jpg" "$2" |
            median ;;
    esac
}

cpu_time="/usr/bin/time -f %U+%S -o $scratch/cpu"
goals="jpeg-20mp@8:4 jpeg-20mp@2:4 jpeg-48mp@8:4 jpeg-12mp-phone@8:4 jpeg-20mp@8:1 \
jpeg-48mp@8:1 jpeg-48mp@2:1 jpeg-12mp-phone@8:1 jpeg-5mp@8:8 jpeg-5mp@2:8"
cases="jpeg-20mp:4 jpeg-20mp:8 jpeg-20mp-restart:4 jpeg-20mp-restart:8 \
jpeg-20mp-progressive:4 jpeg-20mp-progressive:8 jpeg-20mp-progressive-q98:4 \
jpeg-20mp-progressive-q98:8 jpeg-5mp:4 $goals"
[ -n "${GOALS_ONLY:-}" ] && cases=$goals
: >"$results/jpeg-peers.tsv"
: >"$results/jpeg-peers-cpu.tsv"
round=0
while [ $round -lt "$rounds" ]; do
    for c in $cases; do
        name=${c%:*}
        target=${c#*:}
        file=${name%@*}
        case $name in
            *@8) run_pin="taskset -c ${GOAL_CORES_8:-0-7}" ;;
            *@2) run_pin="taskset -c ${GOAL_CORES_2:-0,1}" ;;
            *) run_pin=$pin ;;
        esac
        case $target in
            4) box="800 600" ;;
            8) box="240 180" ;;
            *) box="65535 65535" ;;
        esac
        label=$(echo "$box" | tr ' ' x | sed 's/65535x65535/keep size/')
        case $(((round + ${#name}) % 3)) in
            0) order="ours pillow vips" ;;
            1) order="pillow vips ours" ;;
            *) order="vips ours pillow" ;;
        esac
        for d in $order; do
            # shellcheck disable=SC2086
            printf '%s\t%s\t%s\t%s\n' "$name" "$label" "$d" \
                "$(driver "$d" "$pictures/$file.jpg" "$target" $box)" >>"$results/jpeg-peers.tsv"
            case $name in
                *@*) printf '%s\t%s\t%s\t%s\n' "$name" "$label" "$d" \
                    "$(awk -F+ '{ print $1 + $2 }' "$scratch/cpu")" >>"$results/jpeg-peers-cpu.tsv" ;;
            esac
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
if [ -s "$results/jpeg-peers-cpu.tsv" ]; then
    echo "Goal rows: processor seconds of each process of $drops drops (medians of $rounds rounds)"
    awk -F'\t' '
        { key = $1 " onto " $2; t[key, $3] = t[key, $3] " " $4; if (!(key in seen)) { seen[key] = 1; keys[++n] = key } }
        function med(list,   a, j, k, m, x) {
            m = split(list, a, " ")
            for (j = 1; j <= m; ++j) for (k = j + 1; k <= m; ++k) if (a[k] + 0 < a[j] + 0) { x = a[j]; a[j] = a[k]; a[k] = x }
            return (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
        }
        END {
            printf "%-44s %8s %8s %8s\n", "file onto box", "ours", "Pillow", "libvips"
            for (i = 1; i <= n; ++i) {
                k = keys[i]
                printf "%-44s %8.2f %8.2f %8.2f\n", k, med(t[k, "ours"]), med(t[k, "pillow"]), med(t[k, "vips"])
            }
        }' "$results/jpeg-peers-cpu.tsv"
fi
for name in jpeg-20mp jpeg-20mp-progressive; do
    $pin "$build/bench/uzhimchik-bench" --repeat 5 --program-folder "$scratch" \
        "$pictures/$name.jpg" 2>&1 >/dev/null |
        awk -v name="$name" '/^VmHWM/ { printf "peak memory above idle, five drops of %s onto 800 x 600: %.1f MB\n", name, $(NF - 1) / 1024 }'
done
